/*
 * Registers each MySQL implementation with the class registry under a name built from the kind
 * "Mysql" and its role, so code that asks for a role by kind gets these types. Any lookup by such
 * a name depends on this registration having run first.
 */
#include "mysql/UMysqlClasses.h"

#include "app/UClassRegistry.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UMysqlDBHelper.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/UTableDestOptions.h"

namespace velmora {

void RegisterMysqlClasses() {
    TClassRegistry::Register<TMysqlDBHelper>(KindClassName("Mysql", "DBHelper"));
    TClassRegistry::Register<TMysqlDateFormatParser>(KindClassName("Mysql", "DateFormatParser"));
    TClassRegistry::Register<TMysqlWriter>(KindClassName("Mysql", "Writer"));
    TClassRegistry::Register<TMysqlDBDictionary>(KindClassName("Mysql", "DBDictionary"));
    TClassRegistry::Register<TMysqlTableCreator>(KindClassName("Mysql", "TableCreator"));
    // The destination options of sessions are created by name as well.
    TClassRegistry::Register<TTableDestOptions>("UTableDestOptions.TTableDestOptions");
}

}  // namespace velmora
