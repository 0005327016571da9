// Option models: key tables (save, load, defaults, compare), conversion kinds,
// sessions built from a kind.

#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UItemMapOptions.h"
#include "engine/session/UModelKeys.h"
#include "engine/values/UConvertError.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

// The file already holds a [TargetDB] section, which stays in place. [Load] is appended after a
// blank line. Each model writes its own keys in the order the loop calls them.
TEST(OptionModels, SaveWritesEveryKeyAndLoadReadsItBack) {
    TempDir tmp;
    std::string file = tmp.Write("s.rif", "[TargetDB]\nServer=db1\n");

    TConvertTypeOptions type;
    type.SetKindName("RdfToTable");
    type.SourceStoreType = "Url";
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = "Part";
    rows.LoadRows = 5;
    rows.SkipRows = 9;
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 3;
    misc.LogFile = "/tmp/run.log";
    // All three models share one file and one section name. Saving through the TDataConvertModel
    // pointer shows SaveToFile is reachable from the base type and is const.
    for (const TDataConvertModel* m :
         std::initializer_list<const TDataConvertModel*>{&type, &rows, &misc})
        m->SaveToFile(file, "Load");

    // SetKindName("RdfToTable") saves SourceType=Rdf and DestType=Table alongside ConvertType.
    EXPECT_EQ(ReadBytes(file),
              "[TargetDB]\nServer=db1\n\n[Load]\n"
              "ConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceStoreType=Url\n"
              "LoadRowsType=Part\nLoadRows=5\nSkipRows=9\n"
              "ErrorsToAllow=3\nLogFile=/tmp/run.log\n");

    TConvertTypeOptions type2;
    TConvertRowsSelectOptions rows2;
    TConvertMiscOptions misc2;
    type2.LoadFromFile(file, "Load");
    rows2.LoadFromFile(file, "Load");
    misc2.LoadFromFile(file, "Load");
    EXPECT_TRUE(type2.Equals(type));
    EXPECT_TRUE(rows2.Equals(rows));
    EXPECT_TRUE(misc2.Equals(misc));
    EXPECT_EQ(type2.GetFormatText(),
              "ConvertType: RdfToTable, SourceType: Rdf, DestType: Table, SourceStoreType: Url");
    EXPECT_EQ(rows2.SkipRows, 9);
    EXPECT_EQ(misc2.LogFile, "/tmp/run.log");
}

// A newly built TConvertMiscOptions has ErrorsToAllow 0. Loading a section that lacks the key
// gives 50 instead. Loading resets every absent key to its default, so LogFile "x" becomes "". An
// empty "LoadRows=" value reads as 0, replacing 7.
TEST(OptionModels, AbsentKeysTakeTheirDefaults) {
    TempDir tmp;
    std::string file = tmp.Write("s.rif", "[Load]\nLoadRows=\nSkipRows=2\n");
    TConvertMiscOptions fresh;
    EXPECT_EQ(fresh.ErrorsToAllow, 0);  // a new session has no limit
    TConvertMiscOptions misc;
    misc.LogFile = "x";
    misc.LoadFromFile(file, "Load");
    EXPECT_EQ(misc.ErrorsToAllow, 50);  // an older session file without the key
    EXPECT_EQ(misc.LogFile, "");
    TConvertRowsSelectOptions rows;
    rows.LoadRows = 7;
    rows.LoadFromFile(file, "Load");
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(rows.SkipRows, 2);
    EXPECT_EQ(rows.LoadRowsType, "");
}

// A number a session cannot mean is refused with the file, the key and the
// value, instead of running with a default nobody chose.
TEST(OptionModels, UnreadableOrNegativeNumbersAreRefused) {
    // Each key belongs to only one model, so the model that does not own it loads quietly and the
    // other one throws. Misc loads first, so an ErrorsToAllow error stops the loop before rows is
    // read.
    TempDir tmp;
    struct Case {
        const char* keys;
        const char* message;  // after "session file: <path>: "
    } cases[] = {
        {"LoadRows=abc", "LoadRows=abc is not a whole number"},
        {"SkipRows=-1", "SkipRows=-1 is below 0"},
        {"ErrorsToAllow=-5", "ErrorsToAllow=-5 is below 0"},
        {"ErrorsToAllow=99999999999", "ErrorsToAllow=99999999999 is not a whole number"},
        {"LoadRows=1.5", "LoadRows=1.5 is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string file = tmp.Write("s.rif", std::string("[Load]\n") + c.keys + "\n");
        TConvertMiscOptions misc;
        TConvertRowsSelectOptions rows;
        try {
            misc.LoadFromFile(file, "Load");
            rows.LoadFromFile(file, "Load");
            // Reached only if neither load threw.
            ADD_FAILURE() << "loaded";
        } catch (const TSessionFileError& e) {
            EXPECT_EQ(std::string(e.what()), "session file: " + file + ": " + c.message);
        }
    }
}

// Equals compares every key and also the class. Two default models of different classes, such as
// misc against type, are unequal even with nothing set.
TEST(OptionModels, EqualsSeesEveryKeyAndTheClass) {
    TConvertTypeOptions a, b;
    a.SetKindName("RdfToTable");
    b.SetKindName("RdfToTable");
    EXPECT_TRUE(a.Equals(b));
    b.SourceStoreType = "Url";
    EXPECT_FALSE(a.Equals(b));

    TConvertMiscOptions m1, m2;
    m2.ErrorsToAllow = 1;
    EXPECT_FALSE(m1.Equals(m2));
    EXPECT_FALSE(m1.Equals(a));

    T1To1ItemMapOptions one, other;
    TNTo1ItemMapOptions many;
    EXPECT_TRUE(one.Equals(other));
    EXPECT_FALSE(one.Equals(many));
    EXPECT_EQ(many.GetDescription(), "DataConvertModel class TNTo1ItemMapOptions");
}

// The key table as later models use it, booleans included.
// A key of each kind.
struct FlagModel {
    bool MapColumns = false;
    int Limit = 0;
    std::string Name;
};
// Each entry binds a key name, a member pointer and the default used when the key is absent or
// blank.
const TModelKey<FlagModel> kFlagKeys[] = {
    BoolKey("MapColumns", &FlagModel::MapColumns, true),
    IntKey("Limit", &FlagModel::Limit, 50),
    TextKey("Name", &FlagModel::Name, "none"),
};

// A boolean is saved as 1 or 0. On load, 0 gives false, while -1 and "yes" both give true.
TEST(ModelKeys, BooleansAreWrittenAsDigitsAndReadFromAnyInteger) {
    TempDir tmp;
    std::string file = tmp.File("s.ini");
    FlagModel model{true, -3, "a b"};
    SaveModelKeys<FlagModel>(model, kFlagKeys, file, "S");
    EXPECT_EQ(ReadBytes(file), "[S]\nMapColumns=1\nLimit=-3\nName=a b\n");
    struct Case {
        const char* text;
        bool flag;
        int limit;
        const char* name;
    } cases[] = {
        {"[S]\nMapColumns=0\nLimit=7\nName=x\n", false, 7, "x"},
        {"[S]\nMapColumns=-1\nLimit=-3\n", true, -3, "none"},
        {"[S]\nMapColumns=yes\nLimit= \n", true, 50, "none"},
        {"[S]\nmapcolumns=0\n", false, 50, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FlagModel loaded{false, 0, ""};
        LoadModelKeys<FlagModel>(loaded, kFlagKeys, tmp.Write("l.ini", c.text), "S");
        EXPECT_EQ(loaded.MapColumns, c.flag);
        EXPECT_EQ(loaded.Limit, c.limit);
        EXPECT_EQ(loaded.Name, c.name);
    }
    FlagModel other{true, -3, "a b"};
    EXPECT_TRUE(ModelKeysEqual<FlagModel>(model, other, kFlagKeys));
    other.MapColumns = false;
    EXPECT_FALSE(ModelKeysEqual<FlagModel>(model, other, kFlagKeys));
    other = model;
    // Name comparison is case-sensitive: "A b" differs from "a b".
    other.Name = "A b";
    EXPECT_FALSE(ModelKeysEqual<FlagModel>(model, other, kFlagKeys));
}

// IsPart is true for "Part" in any letter case and false for anything else, including "Parts" and
// "".
TEST(ConvertRowsSelectOptions, OnlyPartInAnyCaseRestrictsRows) {
    struct Case {
        const char* type;
        bool part;
    } cases[] = {{"Part", true}, {"PART", true}, {"part", true},
                 {"All", false}, {"", false},    {"Parts", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TConvertRowsSelectOptions rows;
        rows.LoadRowsType = c.type;
        EXPECT_EQ(rows.IsPart(), c.part);
    }
}

// SetKindName splits the kind at "To" into SourceType and DestType and clears SourceStoreType. A
// name without "To", such as "Nothing", leaves both empty and still classifies as OneToOne. Rdf to
// TableSet is the one Invalid pairing in these cases.
TEST(ConvertTypeOptions, KindNamesAndClassification) {
    struct Case {
        const char* kind;
        const char* source;
        const char* dest;
        TConvertSetKind setKind;
    } cases[] = {
        {"RdfToTable", "Rdf", "Table", TConvertSetKind::OneToOne},
        {"RdfSetToTable", "RdfSet", "Table", TConvertSetKind::NToOne},
        {"RdfSetToTableSet", "RdfSet", "TableSet", TConvertSetKind::NToN},
        {"RdfToTableSet", "Rdf", "TableSet", TConvertSetKind::Invalid},
        {"Nothing", "", "", TConvertSetKind::OneToOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TConvertTypeOptions type;
        type.SourceStoreType = "Url";
        type.SetKindName(c.kind);
        EXPECT_EQ(type.SourceType, c.source);
        EXPECT_EQ(type.DestType, c.dest);
        EXPECT_EQ(type.SourceStoreType, "");
        EXPECT_EQ(type.GetSetKind(), c.setKind);
    }
    EXPECT_EQ(TConvertTypeOptions::BaseTypeOfSet("RdfSet"), "Rdf");

    // Only ConvertType was set on partial. Assign still yields the derived SourceType and
    // DestType, and copies SourceStoreType.
    TConvertTypeOptions partial, copy;
    partial.ConvertType = "RdfSetToTable";
    partial.SourceStoreType = "Url";
    copy.Assign(partial);
    EXPECT_EQ(copy.SourceType, "RdfSet");
    EXPECT_EQ(copy.DestType, "Table");
    EXPECT_EQ(copy.SourceStoreType, "Url");
}

// The section name is matched in any case ("[LOAD]"), and "[Convert]" is accepted too, but
// "[Other]" is not. A section missing DestType counts as not found and leaves ConvertType empty.
TEST(ConvertTypeOptions, ReadFromSessionFile) {
    TempDir tmp;
    struct Case {
        const char* text;
        bool found;
        const char* kind;
    } cases[] = {
        // The section header is found whatever its case.
        {"[LOAD]\nConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\n", true,
         "RdfSetToTable"},
        {"[TargetDB]\nX=1\n[Convert]\nConvertType=A\nSourceType=Rdf\nDestType=Table\n", true, "A"},
        {"[Load]\nConvertType=RdfToTable\nSourceType=Rdf\n", false, ""},
        {"[Other]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TConvertTypeOptions type;
        EXPECT_EQ(type.ReadFromSessionFile(tmp.Write("s.rif", c.text)), c.found);
        EXPECT_EQ(type.ConvertType, c.kind);
    }
}

// For RdfSetToTable, the factory builds six models. Its NTo1 item map points at the session's own
// SourceSetOptions. The session uses section "Load" and extension "rin".
TEST(SessionObjectFactory, BuildsTheKindsPartsAndRejectsOthers) {
    test::TFakeSessionFactory factory;
    TConvertTypeOptions type;
    type.SetKindName(kRdfSetToTable);
    auto session = factory.NewSessionFor(type);
    ASSERT_EQ(session->Models.size(), 6u);
    EXPECT_NE(dynamic_cast<TNTo1ItemMapOptions*>(session->ItemMapOptions), nullptr);
    EXPECT_EQ(session->ItemMapOptions->SourceSet, session->SourceSetOptions);
    EXPECT_EQ(session->SectionName, "Load");
    EXPECT_EQ(session->DefaultExt, "rin");
    EXPECT_EQ(session->ConvertTypeOptions->SourceType, "RdfSet");

    type.SetKindName(kRdfToTable);
    EXPECT_NE(dynamic_cast<T1To1ItemMapOptions*>(factory.NewSessionFor(type)->ItemMapOptions),
              nullptr);

    // Setting the three fields by hand skips SetKindName, so SourceStoreType stays empty. The
    // error message ends with the full GetFormatText of the rejected options.
    TConvertTypeOptions invalid;
    invalid.ConvertType = "X";
    invalid.SourceType = "Rdf";
    invalid.DestType = "TableSet";
    try {
        factory.NewSessionFor(invalid);
        FAIL() << "invalid kind accepted";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(),
                     "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: "
                     "ConvertType: X, SourceType: Rdf, DestType: TableSet, SourceStoreType: ");
    }
    // RdfSetToTableSet classifies as NToN, yet this factory still throws TConvertError for it.
    invalid.SetKindName("RdfSetToTableSet");
    EXPECT_THROW(factory.NewSessionFor(invalid), TConvertError);
}

// A session never saved counts as modified and, with no items, as empty. Its caption is built from
// the fake source and destination descriptions.
TEST(ConvertSession, SavedSessionIsUnmodifiedUntilAModelChanges) {
    TempDir tmp;
    test::TFakeSessionFactory factory;
    TConvertTypeOptions type;
    type.SetKindName(kRdfToTable);
    auto session = factory.NewSessionFor(type);
    EXPECT_TRUE(session->IsModified());  // never saved
    EXPECT_TRUE(session->IsEmpty());     // no items
    EXPECT_EQ(session->GetCaption(), "From : folder\r\nTo : table dest");

    std::string file = tmp.File("job.rif");
    session->MiscOptions->ErrorsToAllow = 4;
    // After saving, the caption becomes the file path. Changing any model field afterwards, with
    // no save call, makes IsModified true again.
    session->SaveToFile(file);
    EXPECT_FALSE(session->IsModified());
    EXPECT_FALSE(session->IsEmpty());
    EXPECT_EQ(session->GetCaption(), file);
    session->ConvertTypeOptions->SourceStoreType = "Url";
    EXPECT_TRUE(session->IsModified());

    // A file that names no kind takes the kind of its extension.
    std::string bare = tmp.Write("bare.rin", "[Load]\nErrorsToAllow=7\n");
    // The session is built for RdfToTable, but loading bare.rin, which names no kind, switches it
    // to RdfSetToTable, the kind of the "rin" extension. It also reads ErrorsToAllow=7 from the
    // file.
    auto loaded = factory.NewSessionFor(type);
    loaded->LoadFromFile(bare);
    EXPECT_EQ(loaded->ConvertTypeOptions->ConvertType, kRdfSetToTable);
    EXPECT_EQ(loaded->MiscOptions->ErrorsToAllow, 7);
}

}  // namespace
}  // namespace velmora
