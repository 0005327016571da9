/*
 * Works the factory's logon: connecting always logs off first and then runs the dialog callback if
 * one is set, and each call reports the resulting state.
 */
#include "mysql/write/UDBFacade.h"

#include "mysql/connect/UDBLogon.h"
#include "mysql/write/UDBObjectFactory.h"

namespace velmora {

bool TDBFacade::Connect() {
    TDBLogon& logon = factory_.GetLogon();
    logon.Logoff();
    if (LogonByDialog) LogonByDialog(logon);
    return logon.IsConnected();
}

bool TDBFacade::Disconnect() {
    factory_.GetLogon().Logoff();
    return !factory_.GetLogon().IsConnected();
}

bool TDBFacade::IsConnected() const {
    return factory_.GetLogon().IsConnected();
}

}  // namespace velmora
