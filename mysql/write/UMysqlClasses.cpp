/*
 * Registers the MySQL helper, date format parser, writer, dictionary and table creator, plus the
 * table destination options, with the class registry so that each can be created by name.
 */
#include "mysql/write/UMysqlClasses.h"

#include "app/UClassRegistry.h"
#include "mysql/connect/UMysqlDBHelper.h"
#include "mysql/create_table/UMysqlTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UMysqlDateFormatParser.h"
#include "mysql/write/UMysqlWriter.h"
#include "mysql/write/UTableDestOptions.h"

namespace velmora {

// Five types are registered under names that KindClassName builds from the kind "Mysql" and a
// role. The options class is given a literal qualified name instead.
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
