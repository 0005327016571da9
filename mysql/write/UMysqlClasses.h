#pragma once
// Registers the MySQL classes the rest of the system creates by qualified name
// through the class registry. The application calls it once at start-up, before
// any table structure or statement builder of kind "Mysql" is made; calling it
// again does no harm.

namespace velmora {

// "UMysqlDBHelper.TMysqlDBHelper", "UMysqlDateFormatParser.TMysqlDateFormatParser".
void RegisterMysqlClasses();

}  // namespace velmora
