#pragma once
// Connect and disconnect for the database browser: a thin front over a
// database object factory's logon. The window layer supplies the logon dialog.

#include <functional>

namespace velmora {

class TDBObjectFactory;
class TDBLogon;

class TDBFacade {
public:
    // The factory is not owned and must outlive the facade.
    explicit TDBFacade(TDBObjectFactory& factory) : factory_(factory) {}

    // Logs off, then runs the logon dialog; returns the connected state. Without
    // a dialog the connection stays closed.
    bool Connect();
    // Logs off; true when the connection is closed afterwards.
    bool Disconnect();
    bool IsConnected() const;

    // Asks the user for the logon and connects (the window's logon dialog).
    std::function<bool(TDBLogon&)> LogonByDialog;

private:
    TDBObjectFactory& factory_;
};

}  // namespace velmora
