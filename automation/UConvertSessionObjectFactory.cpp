/*
 * Turns session files into session objects and maps each session kind's parts to registered class
 * names. The final class's constructor calls Initialize, which fills extensions_, fileSettings_
 * and the role, type and class maps. The New methods then look names up in these maps and create
 * instances through TClassRegistry under their QualifiedClass names. NewSession takes the kind
 * from the file or its extension, and refuses kinds and ConvertType values that disagree with
 * SourceType and DestType. It then checks the text for structure the reader would silently pass
 * over, and only after that loads the file.
 */
#include "UConvertSessionObjectFactory.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/UAppContext.h"
#include "app/UClassRegistry.h"
#include "app/UIniFile.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "rdf/sources/UFolderChoiceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/sources/USourceSets.h"
#include "text/UStringUtil.h"

namespace velmora {

// NewSourceSetOptions asks TClassRegistry for exactly these two names, built by QualifiedClass
// from the sourceClasses_ entries, so this must run before any Rdf source model is created.
void RegisterRdfSourceClasses() {
    using F = TConvertSessionObjectFactory;
    TClassRegistry::Register<TRdfSourceOptions>(F::QualifiedClass("RdfSourceOptions"));
    TClassRegistry::Register<TFolderChoiceOptions>(F::QualifiedClass("FolderChoiceOptions"));
}

// For "RdfSourceOptions" this gives "URdfSourceOptions.TRdfSourceOptions".
std::string TConvertSessionObjectFactory::QualifiedClass(const std::string& name) {
    return "U" + name + ".T" + name;
}

// Csv and Tsv are listed here even though GetSourceTypeClass folds them into Txt; the test is
// exact, so "rdf" is not a file type.
bool TConvertSessionObjectFactory::IsFileSourceType(const std::string& type) {
    for (const char* fileType : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
        if (type == fileType) return true;
    return false;
}

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;

// Calls virtual overrides, so it must run from the most derived constructor; from this base
// constructor the derived overrides would not yet be in effect.
void TConvertSessionObjectFactory::Initialize() {
    RegisterExtensions();
    RegisterSessionFileSettings();
    RegisterClasses();
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type,
                                                             const std::string& role) const {
    // Csv and Tsv share the Txt entry, so looking up "Csv" succeeds wherever "Txt" is registered;
    // the error message still names the type as it was given.
    std::string t = type == "Csv" || type == "Tsv" ? "Txt" : type;
    auto roleIt = sourceClasses_.find(role);
    // There are two failures with different messages: no entry for the role or type, and an entry
    // whose class name is empty. TTessadineSessionObjectFactory registers only "Rdf" under each
    // source role, so ("Txt", "SourceOptions") throws here.
    if (roleIt == sourceClasses_.end() || !roleIt->second.count(t))
        throw TConvertError(
            "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
            "SourceType/ClassType: " +
            type + "/" + role);
    const std::string& name = roleIt->second.at(t);
    if (name.empty())
        throw TConvertError(
            "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
            "SourceType/ClassType: " +
            type + "/" + role);
    return name;
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type,
                                                           const std::string& role) const {
    // Unlike the source lookup, no type is folded into another, and this application registers
    // only "Table".
    auto roleIt = destClasses_.find(role);
    if (roleIt == destClasses_.end() || !roleIt->second.count(type))
        throw TConvertError(
            "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
            "DestType/ClassType: " +
            type + "/" + role);
    const std::string& name = roleIt->second.at(type);
    if (name.empty())
        throw TConvertError(
            "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
            "DestType/ClassType: " +
            type + "/" + role);
    return name;
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& type) {
    // Each call resolves the type to its SourceOptions class and creates a new instance, which
    // CreateAs returns as a TFileSourceOptions.
    auto newSource = [&](const std::string& sourceType) {
        return TClassRegistry::CreateAs<TFileSourceOptions>(
            QualifiedClass(GetSourceTypeClass(sourceType, "SourceOptions")));
    };
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            return std::make_unique<T1ItemSourceSetOptions>(newSource(type.SourceType));
        case TConvertSetKind::NToOne: {
            // For a set kind, SourceType names the set, so the element type comes from
            // BaseTypeOfSet. The choice model is the SourceSetChoiceOptions class of that base
            // type, which is FolderChoiceOptions for Rdf.
            std::string base = TConvertTypeOptions::BaseTypeOfSet(type.SourceType);
            auto choice = TClassRegistry::CreateAs<TSourceSetChoiceOptions>(
                QualifiedClass(GetSourceTypeClass(base, "SourceSetChoiceOptions")));
            return std::make_unique<TNItemSourceSetOptions>(kSetTypeNTo1, newSource(base),
                                                            std::move(choice));
        }
        // Any other set kind is refused rather than given a default model.
        default:
            throw TConvertError(PartError("NewSourceSetOptions", type));
    }
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& type) {
    if (type.GetSetKind() != TConvertSetKind::OneToOne &&
        type.GetSetKind() != TConvertSetKind::NToOne)
        throw TConvertError(PartError("NewDestSetOptions", type));
    auto dest = TClassRegistry::CreateAs<TDestOptions>(
        QualifiedClass(GetDestTypeClass(type.DestType, "DestOptions")));
    // Both accepted kinds get a single-item destination set, so N source items still write to one
    // destination.
    return std::make_unique<T1ItemDestSetOptions>(std::move(dest));
}

std::optional<TSessionFileSetting> TConvertSessionObjectFactory::GetSessionFileSetting(
    const std::string& convertType) const {
    auto it = fileSettings_.find(convertType);
    if (it == fileSettings_.end()) return std::nullopt;
    return it->second;
}

std::string TConvertSessionObjectFactory::KindOfExtension(const std::string& extension) const {
    auto it = extensions_.find(extension);
    // The lookup is exact and case-sensitive, so ".RIF" is not a session extension.
    return it == extensions_.end() ? "" : it->second;
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    // Only the last extension counts: "a.rif.bak" has ".bak" and is not a session file.
    return extensions_.count(std::filesystem::path(fileName).extension().string()) != 0;
}

namespace {

// What the reader of the file would silently pass over: a control character
// (a NUL reads as the end of its line), a second section of a name, a key set
// twice in a section (only the first counts). Names compare as the reader
// compares them, ignoring case.
void CheckSessionText(const std::string& fileName) {
    // Read in binary so line endings arrive untouched and are stripped explicitly below. A file
    // that cannot be opened yields no lines and passes this check.
    std::ifstream in(fileName, std::ios::binary);
    auto fail = [&fileName](int line, const std::string& what) {
        throw TSessionFileError(fmt::format("session file: {}: line {}: {}", fileName, line, what));
    };
    struct TSeen {
        int Line;
        std::string Text;
    };
    std::map<std::string, TSeen> sections;  // by lower-case name
    std::map<std::string, TSeen> keys;      // of the current section
    std::string section, line;
    // Lines are counted from 1, as an editor counts them, so each message points at the line to
    // change.
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Drops one trailing "\r" before the control check, which would otherwise refuse every
        // CRLF line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tab is the only control character allowed; DEL is refused as well, and a NUL is reported
        // as "0x00".
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                fail(number, fmt::format("holds the control character 0x{:02X}; a session file "
                                         "is text",
                                         c));
        std::string t = Trim(line);
        // Blank lines and ";" comments are skipped without touching the section or key state.
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // A header with no "]" takes the rest of the line as its name, so "[TargetDB" names
            // "TargetDB"; text after "]" is ignored.
            section = close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
            // Keyed in lower case, so "[targetdb]" after "[TargetDB]" is a duplicate; the message
            // cites the line of the first one.
            auto [at, fresh] = sections.try_emplace(LowerText(section), TSeen{number, section});
            if (!fresh)
                fail(number, fmt::format("a second section [{}] (the first is at line {}); a "
                                         "session file has one of each",
                                         section, at->second.Line));
            // Duplicate keys are sought within one section only, so the same key in two sections
            // is allowed.
            keys.clear();
            continue;
        }
        std::size_t eq = t.find('=');
        // Keys before any section header, and lines without "=", are not checked.
        if (section.empty() || eq == std::string::npos) continue;
        std::string key = Trim(t.substr(0, eq));
        // The whole trimmed line is stored so the message can quote both settings of the key
        // through LogExcerpt.
        auto [at, fresh] = keys.try_emplace(LowerText(key), TSeen{number, t});
        if (!fresh)
            fail(number, fmt::format("{} sets {} a second time in [{}] (line {}: {}); each key is "
                                     "set once",
                                     LogExcerpt(t), key, section, at->second.Line,
                                     LogExcerpt(at->second.Text)));
    }
}

}  // namespace

void CheckHoldsSession(const std::string& fileName, const std::string& section) {
    // An empty, binary or foreign file holds no session: loading it would run
    // every key's default (no source file at all) instead of saying so.
    if (!TIniFile(fileName).SectionExists(section))
        throw TSessionFileError("session file: " + fileName + ": no section [" + section +
                                "], so it holds no session");
    // The text check runs only once the section is found, so a binary file is reported as holding
    // no session rather than by its first control character.
    CheckSessionText(fileName);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    const std::string& fileName) {
    TConvertTypeOptions type;
    // When the file does not name its type, the kind falls back to its extension's, such as ".rin"
    // giving RdfSetToTable; an unregistered extension passes an empty kind name.
    if (!type.ReadFromSessionFile(fileName))
        type.SetKindName(KindOfExtension(std::filesystem::path(fileName).extension().string()));
    // A session runs as the kind its SourceType and DestType name: a
    // ConvertType that says otherwise, or a kind this program does not run,
    // is a file nobody should run on a guess.
    const std::string kind = type.SourceType + "To" + type.DestType;
    // The kind is SourceType + "To" + DestType, so Rdf and Table give "RdfToTable". When
    // SessionSectionOf yields no section, both consistency checks below are skipped.
    std::string section = TConvertTypeOptions::SessionSectionOf(fileName);
    if (!section.empty()) {
        TIniFile ini(fileName);
        // An unknown kind is refused only when the file sets SourceType itself; SourceType=Csv
        // with DestType=Table makes "CsvToTable", which has no file setting, so it throws.
        if (!fileSettings_.count(kind) && ini.ValueExists(section, "SourceType"))
            throw TSessionFileError(fmt::format(
                "session file: {}: [{}] SourceType={} with DestType={} is not a kind of session "
                "this program runs (SourceType=Rdf or RdfSet, DestType=Table)",
                fileName, section, LogExcerpt(type.SourceType), LogExcerpt(type.DestType)));
        std::string convertType = ini.ReadString(section, "ConvertType", "");
        // An absent or empty ConvertType is accepted; one that is present must equal the kind
        // exactly, case included.
        if (!convertType.empty() && convertType != kind)
            throw TSessionFileError(
                fmt::format("session file: {}: [{}] ConvertType={} does not fit SourceType={} and "
                            "DestType={}, which make a session of the kind {}",
                            fileName, section, LogExcerpt(convertType), LogExcerpt(type.SourceType),
                            LogExcerpt(type.DestType), kind));
    }
    auto session = NewSessionFor(type);
    // The section name comes from the session created for the kind, so the check runs after
    // creation but before LoadFromFile reads any key.
    CheckHoldsSession(fileName, session->SectionName);
    session->LoadFromFile(fileName);
    return session;
}

std::unique_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::NewSessionExecutor() {
    auto executor = std::make_unique<TConvertSessionExecutor>();
    // A recent copy is kept only in window mode; with no context it is off.
    executor->SetKeepRecentCopy(Context() && Context()->GUIMode);
    return executor;
}

std::unique_ptr<TConvertOutputer> TConvertSessionObjectFactory::NewOutputer(
    const std::string& logFile) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->LogFile = logFile;
    return outputer;
}

// Initialize is called here, in the final class, so the three overrides below are the ones that
// run.
TTessadineSessionObjectFactory::TTessadineSessionObjectFactory() {
    Initialize();
}

void TTessadineSessionObjectFactory::RegisterExtensions() {
    // These two extensions are the only ones IsSessionFile accepts.
    extensions_[".rif"] = kRdfToTable;
    extensions_[".rin"] = kRdfSetToTable;
}

void TTessadineSessionObjectFactory::RegisterSessionFileSettings() {
    fileSettings_[kRdfToTable] = {"1To1SessionList", "1 To 1 Rdf Import Session (*.rif)|*.rif",
                                  "rif", "Load"};
    fileSettings_[kRdfSetToTable] = {"NTo1SessionList", "N To 1 Rdf Import Session (*.rin)|*.rin",
                                     "rin", "Load"};
}

void TTessadineSessionObjectFactory::RegisterClasses() {
    // Sources map only type "Rdf" and destinations only "Table"; a lookup of any other type throws
    // in GetSourceTypeClass or GetDestTypeClass.
    sourceClasses_["SourceUIPackage"]["Rdf"] = "RdfSourceUIPackage";
    sourceClasses_["SourceOptions"]["Rdf"] = "RdfSourceOptions";
    sourceClasses_["SourceController"]["Rdf"] = "RdfSourceController";
    sourceClasses_["SourceSetChoiceUIPackage"]["Rdf"] = "FolderChoiceUIPackage";
    sourceClasses_["SourceSetChoiceOptions"]["Rdf"] = "FolderChoiceOptions";
    sourceClasses_["SourceSetChoiceController"]["Rdf"] = "FolderChoiceController";
    destClasses_["DestUIPackage"]["Table"] = "TableDestUIPackage";
    destClasses_["DestOptions"]["Table"] = "TableDestOptions";
    destClasses_["DestController"]["Table"] = "TableDestController";
    // Registers only the two option classes with TClassRegistry; the UI package and controller
    // names above are not registered here.
    RegisterRdfSourceClasses();
}

}  // namespace velmora
