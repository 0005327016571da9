#include "mysql/UMysqlClasses.h"

#include "app/UClassRegistry.h"
#include "mysql/UMysqlDBHelper.h"
#include "mysql/UMysqlDateFormatParser.h"

namespace velmora {

void RegisterMysqlClasses() {
    TClassRegistry::Register<TMysqlDBHelper>(KindClassName("Mysql", "DBHelper"));
    TClassRegistry::Register<TMysqlDateFormatParser>(KindClassName("Mysql", "DateFormatParser"));
}

}  // namespace velmora
