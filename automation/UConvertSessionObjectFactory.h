#pragma once
// The session object factory of this application: the two session kinds
// ("RdfToTable" in ".rif" files, "RdfSetToTable" in ".rin" files), their file
// settings, and the option models of each kind's parts. The window layer adds
// its pages on top.

#include <map>
#include <memory>
#include <string>

#include "engine/session/USessionObjectFactory.h"

namespace velmora {

class TConvertSessionExecutor;
class TConvertOutputer;
class TSourceOptions;
class TDestOptions;

// TSessionFileError "session file: F: no section [S], so it holds no session"
// unless the file has the session's section S.
void CheckHoldsSession(const std::string& fileName, const std::string& section);

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    TConvertSessionObjectFactory();

    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(
        const TConvertTypeOptions& type) override;
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& type) override;
    std::optional<TSessionFileSetting> GetSessionFileSetting(
        const std::string& convertType) const override;
    std::string KindOfExtension(const std::string& extension) const override;

    // The extension (with its point) is registered (exact comparison).
    virtual bool IsSessionFile(const std::string& fileName) const;
    // The kind from the file's session section, else from its extension; a new
    // session of that kind, loaded from the file.
    virtual std::unique_ptr<TConvertSession> NewSession(const std::string& fileName);
    virtual std::unique_ptr<TConvertSessionExecutor> NewSessionExecutor();
    // A log outputer writing to logFile.
    virtual std::unique_ptr<TConvertOutputer> NewOutputer(const std::string& logFile);
    virtual void RegisterExtensions() = 0;
    virtual void RegisterSessionFileSettings() = 0;
    virtual void RegisterClasses() = 0;

    // The class name registered for (type, role) in the source or destination
    // registry; raises the lookup errors when there is none.
    std::string GetSourceTypeClass(const std::string& type, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& type, const std::string& role) const;

    // The class registry's name of a registered class name n: "U" + n + ".T" + n.
    static std::string QualifiedClass(const std::string& name);
    // Whether sources of the type are files: "Txt", "Csv", "Tsv", "Ini",
    // "Excel", "Xml", "Json", "Rdf" (exact comparison).
    static bool IsFileSourceType(const std::string& type);
    // Whether the column map shows its "NULLIF" column.
    virtual bool ShowsNullIfColumn() const { return true; }

protected:
    void Initialize();  // runs the three registrations; called by the final class

    std::map<std::string, std::string> extensions_;            // ".rif" -> "RdfToTable"
    std::map<std::string, TSessionFileSetting> fileSettings_;  // kind -> setting
    std::map<std::string, std::map<std::string, std::string>>
        sourceClasses_;  // role -> type -> class
    std::map<std::string, std::map<std::string, std::string>> destClasses_;
};

class TTessadineSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TTessadineSessionObjectFactory();
    void RegisterExtensions() override;
    void RegisterSessionFileSettings() override;
    void RegisterClasses() override;
};

// Registers the creatable classes of the RDF source with the class registry
// (URdfSourceOptions.TRdfSourceOptions, UFolderChoiceOptions.TFolderChoiceOptions).
void RegisterRdfSourceClasses();

}  // namespace velmora
