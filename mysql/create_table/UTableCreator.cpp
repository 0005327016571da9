/*
 * Name cleaning and checking, and the building of a CREATE TABLE statement and its CREATE INDEX
 * statements from a TTableInfo, which are then run through the executor. Init (from the kind's
 * constructor) must come before Build because Build needs dbHelper_, and SetTable must come before
 * Build. Build settles the not-null columns and the final column names in UniqueColumnNames;
 * BuildCreateSql and BuildIndexStatements read those names by column position, and Field carries
 * the current column to DefaultClause. Execute runs the index statements only when CREATE TABLE
 * succeeded.
 */
#include "mysql/create_table/UTableCreator.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/values/UConvertUtil.h"
#include "engine/values/UValueText.h"
#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {

namespace {

const char* const kCrLf = "\r\n";

// There is always at least one part: "" gives one empty part and "a,,b" gives "a", "", "b".
std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string RemoveAll(std::string text, const std::vector<std::string>& entries) {
    for (const auto& e : entries) text = ReplaceAll(text, e, "");
    return text;
}

// Longer entries first, so that "<br/>" becomes one "_" rather than losing its
// "/" to the single-character entry first.
std::string ReplaceByUnderscore(std::string text, std::vector<std::string> entries) {
    // A stable sort keeps entries of equal length in their listed order.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& e : entries) text = ReplaceAll(text, e, "_");
    return text;
}

std::string Cut(const std::string& text, int maxChars) {
    // A negative limit clamps to zero and gives an empty string.
    return std::string(FirstChars(text, static_cast<std::size_t>(std::max(maxChars, 0))));
}

int Chars(const std::string& text) {
    return static_cast<int>(CharCount(text));
}

// The first of stem + "_" + k (k = first, first + 1, ...) that `used` does not
// hold, the stem cut so that the whole stays within maxName characters.
std::string FreeSuffixedName(const std::string& stem, int maxName, int first,
                             const TNameList& used) {
    // With stem "name", limit 64 and first 2 this gives "name_2", or "name_3" when that is taken;
    // a 64-character stem is cut to 62 so that "_2" fits.
    for (int k = first;; ++k) {
        std::string suffix = "_" + std::to_string(k);
        std::string candidate = Cut(stem, maxName - static_cast<int>(suffix.size())) + suffix;
        if (!used.Contains(candidate)) return candidate;
    }
}

}  // namespace

// "items.item.name": "items" equals "item" + "s", so everything up to "items." is dropped, giving
// "item.name". "order-x.xid": "x" after the dash starts "xid", so "order-x" becomes "order",
// giving "order.xid".
std::string ApplyDottedPathRule(const std::string& name) {
    const std::vector<std::string> pieces = SplitText(name, '.');
    std::string result = name;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        const std::string& q = pieces[i + 1];
        if (p == q + "s") {
            // The search runs in the current result, which earlier pieces may already have
            // shortened, and the first match is the one that is cut.
            std::size_t at = result.find(p + ".");
            if (at != std::string::npos) result = result.substr(at + p.size() + 1);
        } else if (std::size_t dash = p.find('-'); dash != std::string::npos) {
            if (q.rfind(p.substr(dash + 1), 0) == 0)
                result = ReplaceFirst(result, p, p.substr(0, dash));
        }
    }
    return result;
}

TTableCreator::TTableCreator()
    : QuoteChars{"\"", "[", "]"},
      RemovedChars{"(", ")", "'", "#", "$"},
      ReplacedChars{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"},
      WideChars{"\xEF\xBC\x88", "\xEF\xBC\x89"} {}  // "（", "）"

TTableCreator::~TTableCreator() = default;

// The lists are cleared so that a second call does not duplicate them. FillDataTypes sets
// DefaultColumnType before it is read below, and the helper must exist before its CLOB type name
// is asked for.
void TTableCreator::Init() {
    DataTypes.clear();
    LobTypes.clear();
    FillDataTypes();
    FillLobTypes();
    dbHelper_ = CreateDBHelper();
    DefaultTypeChoices = {LowerText(DefaultColumnType), LowerText(dbHelper_->GetClobTypeName())};
}

void TTableCreator::UseDefaultFieldType(const std::string& type) {
    // An empty setting keeps the kind's own default.
    if (!type.empty()) DefaultColumnType = type;
}

std::string TTableCreator::CleanName(const std::string& text, int maxLength,
                                     bool dottedPath) const {
    // The dotted-path rule runs before the replacements because "." is one of ReplacedChars. For
    // MySQL, " (Order Id) " becomes "Order Id", then "Order_Id", then "order_id".
    std::string name = RemoveAll(RemoveAll(Trim(text), QuoteChars), RemovedChars);
    if (dottedPath) name = ApplyDottedPathRule(name);
    name = ReplaceByUnderscore(ReplaceByUnderscore(name, ReplacedChars), WideChars);
    // The cut comes after the replacements, so the limit counts the final form.
    return NameCase(Cut(name, maxLength));
}

std::string TTableCreator::CleanTableName(const std::string& text) const {
    return CleanName(text, MaxTableNameLength(), false);
}

std::string TTableCreator::CleanFieldName(const std::string& text) const {
    return CleanName(text, MaxFieldNameLength(), true);
}

std::string TTableCreator::CheckName(const std::string& what, const std::string& name,
                                     int maxLength) const {
    // The length is checked first; a name that is both too long and holds bad characters gets only
    // the length message.
    if (Chars(name) > maxLength)
        return what + " length can not > " + std::to_string(maxLength) + ".";
    std::string offending;
    // QuoteChars and WideChars are not checked. Each entry found is followed by a space, so "a-b"
    // gives "Field Name can not contain char \" - \".".
    for (const auto* list : {&RemovedChars, &ReplacedChars})
        for (const auto& entry : *list)
            if (Contains(name, entry)) offending += entry + " ";
    if (offending.empty()) return {};
    return what + " can not contain char \" " + offending + "\".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName("Table Name", name, MaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName("Field Name", name, MaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName("Index Name", name, MaxFieldNameLength());
}

std::string TTableCreator::QuoteIdentifier(const std::string& name) const {
    return dbHelper_->QuoteName(name);
}

std::string TTableCreator::QualifiedTableName() const {
    // Needs table_ to be set.
    std::string name = QuoteIdentifier(table_->TableName);
    if (!table_->SchemaName.empty()) name = QuoteIdentifier(table_->SchemaName) + "." + name;
    return name;
}

std::string TTableCreator::IdentifierText(const std::string& name) const {
    bool plain = !name.empty();
    bool digitsOnly = true;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_' && c != '$') plain = false;
        if (!std::isdigit(c)) digitsOnly = false;
    }
    // "idx_a" stays as it is, while "123", "my idx" and "" are quoted.
    return plain && !digitsOnly ? name : QuoteIdentifier(name);
}

std::string TTableCreator::LiteralText(const std::string& value) const {
    // Doubling backslashes keeps a trailing backslash from escaping the closing quote on a server
    // that reads escapes.
    std::string text = backslashEscapes_ ? ReplaceAll(value, "\\", "\\\\") : value;
    return ReplaceAll(text, "'", "''");
}

void TTableCreator::Build() {
    if (!table_) throw std::runtime_error("TTableCreator.Build: no table is set");
    if (!dbHelper_) throw std::runtime_error("TTableCreator.Build: the creator is not initialised");
    const TTableInfo& t = *table_;
    // Cleared so that output from an earlier Build never mixes with this one.
    CreateSql.clear();
    IndexStatements.clear();
    UniqueColumnNames.Clear();
    const int maxName = MaxFieldNameLength();

    // Primary-key columns and the column of a single-column unique index must
    // not be null; so must a column the user marked.
    TNameList notNull;  // case-insensitive, as the server compares column names
    TNameList keyColumns;
    // The flags are looked up by column names as given, before any cutting or suffixing.
    for (const auto& name : t.ColumnNames) {
        if (TTableInfo::Flag(t.PrimaryKeyFlags, name)) {
            notNull.AddUnique(name);
            keyColumns.AddUnique(name);
        }
        if (TTableInfo::Flag(t.NotNullFlags, name)) notNull.AddUnique(name);
    }
    for (int i = 0; i < t.IndexColumns.Count(); ++i) {
        const std::string& columns = t.IndexColumns.ValueAt(i);
        // Only a UNIQUE index whose column text has no comma, i.e. a single column, makes that
        // trimmed column not-null.
        if (t.IndexKinds.Value(t.IndexColumns.Name(i)) == "UNIQUE" && !Contains(columns, ","))
            notNull.AddUnique(Trim(columns));
    }

    // Column names as the server will see them: cut to the limit, a repeated
    // name (in any case) given the smallest free suffix "_k" within the limit.
    for (const auto& original : t.ColumnNames) {
        std::string name = Cut(original, maxName);
        // Columns "name", "name", "name" become "name", "name_2", "name_3".
        if (UniqueColumnNames.Contains(name))
            name = FreeSuffixedName(name, maxName, 2, UniqueColumnNames);
        UniqueColumnNames.Add(name);
    }
    BuildCreateSql(notNull, maxName);
    // Without index support IndexStatements stays empty.
    if (SupportsIndexes()) BuildIndexStatements(keyColumns, maxName);
}

void TTableCreator::BuildCreateSql(const TNameList& notNull, int maxName) {
    const TTableInfo& t = *table_;
    CreateSql = "create table " + QualifiedTableName() + " (" + kCrLf;
    std::string keys;
    for (int i = 0; i < t.ColumnNames.Count(); ++i) {
        const std::string& name = UniqueColumnNames[i];
        // The lists are keyed by the name as given; a renamed column keeps its
        // settings.
        const std::string key = t.ColumnTypes.HasName(name) ? name : t.ColumnNames[i];
        // Field must be set before DefaultClause, which reads it.
        Field = t.Field(key);
        Field.Name = name;
        if (Field.TypeText.empty()) Field.TypeText = DefaultColumnType;
        Field.NotNull = notNull.Contains(key);
        std::string line = QuoteIdentifier(name) + " " + ColumnTypeText(Field.TypeText);
        if (!Field.DefaultValue.empty() && SupportsDefault()) line += DefaultClause();
        // A generated column takes no NOT NULL (its expression decides).
        bool generated = Contains(LowerText(Field.TypeText), " as (");
        if (Field.NotNull && SupportsNotNull() && !generated) line += " not null ";
        if (Field.AutoIncrement && SupportsAutoIncrement()) line += AutoIncrementClause();
        // Every column line ends in ","; the trailing one is followed by the constraint, or
        // stripped in the else branch.
        CreateSql += line + "," + kCrLf;
        if (Field.PrimaryKey) keys += QuoteIdentifier(name) + ",";
    }
    // The constraint is added only when some column is a primary key and no text already says
    // PRIMARY KEY. Table "order items" gives "pk_orderitems", and "my-table" gives "pk_my_table".
    if (!keys.empty() && !Contains(UpperText(CreateSql), "PRIMARY KEY")) {
        keys.pop_back();
        std::string constraint =
            Cut("pk_" + ReplaceAll(ReplaceAll(t.TableName, " ", ""), "-", "_"), maxName);
        CreateSql += "CONSTRAINT " + IdentifierText(constraint) + " PRIMARY KEY(" + keys + ")";
    } else {
        // Trim drops the final CR LF, so the last character is the trailing comma.
        CreateSql = Trim(CreateSql);
        if (!CreateSql.empty() && CreateSql.back() == ',') CreateSql.pop_back();
    }
    CreateSql += std::string(kCrLf) + ")" + TableOptions();
}

void TTableCreator::BuildIndexStatements(const TNameList& keyColumns, int maxName) {
    const TTableInfo& t = *table_;
    TNameList usedIndexNames;
    for (int i = 0; i < t.IndexColumns.Count(); ++i) {
        std::vector<std::string> columns;
        bool onKey = false;
        for (const auto& part : SplitText(t.IndexColumns.ValueAt(i), ',')) {
            std::string column = Trim(part);
            if (column.empty()) continue;
            // Any index that touches a primary-key column is skipped at the check below.
            if (keyColumns.Contains(column)) onKey = true;
            // An index names the column as typed; the statement uses its final name.
            int position = t.ColumnNames.IndexOf(column);
            // When the list's own lookup misses, a plain TNameList over the same items tries
            // again; a column still not found is used as typed.
            if (position < 0) position = TNameList(t.ColumnNames.Items()).IndexOf(column);
            columns.push_back(position >= 0 ? UniqueColumnNames[position] : column);
        }
        if (onKey || columns.empty()) continue;
        // Spaces are removed, the name is cut to the limit, then dots become "_".
        std::string name =
            ReplaceAll(Cut(ReplaceAll(t.IndexColumns.Name(i), " ", ""), maxName), ".", "_");
        if (usedIndexNames.Contains(name))
            name = FreeSuffixedName(Chars(name) > 3 ? Cut(name, Chars(name) - 3) : name, maxName, 0,
                                    usedIndexNames);
        usedIndexNames.Add(name);
        std::string quoted;
        for (const auto& column : columns) {
            if (!quoted.empty()) quoted += ",";
            quoted += QuoteIdentifier(column);
        }
        const bool unique = t.IndexKinds.Value(t.IndexColumns.Name(i)) == "UNIQUE";
        IndexStatements.push_back("create " + std::string(unique ? "unique " : "") + "index " +
                                  IdentifierText(name) + " on " + QualifiedTableName() + " (" +
                                  quoted + ")");
    }
}

bool TTableCreator::Run(const std::string& sql, std::string& error) {
    error.clear();
    try {
        if (!executor_) throw std::runtime_error("no connection to run the statement on");
        if (executor_->ExecuteSql(sql)) return true;
        // A false result records the statement itself; a thrown exception records its message
        // instead. Either way it is logged.
        error = sql;
    } catch (const std::exception& e) {
        error = e.what();
    }
    TLog::Global().Error(error);
    return false;
}

bool TTableCreator::Execute() {
    LastError.clear();
    IndexErrors.clear();
    // The hooks run around the statements whether or not CREATE TABLE succeeds.
    BeforeExecute();
    bool created = Run(CreateSql, LastError);
    if (created) {
        std::string error;
        for (const auto& statement : IndexStatements)
            if (!Run(statement, error)) IndexErrors.push_back(error);
    }
    AfterExecute();
    return created;
}

bool TTableCreator::BuildAndExecute() {
    Build();
    return Execute();
}

std::string TTableCreator::SqlText() const {
    std::string text = CreateSql + kCrLf;
    for (const auto& statement : IndexStatements) text += statement + kCrLf;
    return text;
}

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kindOrProvider) {
    // The provider name is first reduced to its kind word, and the class registered under that
    // word's TableCreator name is created.
    return TClassRegistry::CreateAs<TTableCreator>(
        KindClassName(KindWordOfProvider(kindOrProvider), "TableCreator"));
}

}  // namespace velmora
