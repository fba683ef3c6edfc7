#include "storage/TableColumns.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil::db {
namespace {

struct TypeCase {
    const char* declared;
    ColumnKind kind;
    int size;
};

class DeclaredTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DeclaredTypeTest, GivesKindAndSize) {
    const TypeCase& type = GetParam();
    const ColumnKind kind = KindOfDeclaredType(type.declared);
    EXPECT_EQ(kind, type.kind);
    EXPECT_EQ(SizeOfDeclaredType(type.declared, kind), type.size);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DeclaredTypeTest,
    ::testing::Values(
        TypeCase{"varchar(50)", ColumnKind::Text, 50}, TypeCase{"TEXT(50)", ColumnKind::Text, 50},
        TypeCase{"NVARCHAR ( 12 )", ColumnKind::Text, 12}, TypeCase{"text", ColumnKind::Text, 0},
        TypeCase{"MEMO", ColumnKind::Text, 0}, TypeCase{"int", ColumnKind::Integer, 10},
        TypeCase{"INTEGER", ColumnKind::Integer, 10}, TypeCase{"smallint", ColumnKind::Integer, 10},
        TypeCase{"bit", ColumnKind::Boolean, 0}, TypeCase{"BOOLEAN", ColumnKind::Boolean, 0},
        TypeCase{"datetime", ColumnKind::Other, 0}, TypeCase{"REAL", ColumnKind::Other, 0},
        TypeCase{"", ColumnKind::Other, 0},
        // As the server's column discovery puts its types together.
        TypeCase{"character varying(80)", ColumnKind::Text, 80},
        TypeCase{"yesno", ColumnKind::Boolean, 0}, TypeCase{"bigint", ColumnKind::Integer, 10},
        TypeCase{"double precision", ColumnKind::Other, 0}));

QString Describe(const std::vector<TableColumn>& columns) {
    QStringList parts;
    for (const TableColumn& column : columns)
        parts << QStringLiteral("%1:%2:%3:%4")
                     .arg(column.name)
                     .arg(int(column.kind))
                     .arg(column.size)
                     .arg(column.writable ? "w" : "ro");
    return parts.join(QLatin1Char(' '));
}

// A new database of the current version on each engine.
class TableColumnsTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        database_.emplace(GetParam(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
    }

    test::TestFolder folder_;
    std::optional<test::EngineDatabase> database_;
    Session session_;
};

TEST_P(TableColumnsTest, StakeholderColumnsInTableOrderWithTheCounterReadOnly) {
    std::vector<TableColumn> columns;
    // The table name is matched as the engine matches it, without regard to case.
    ASSERT_EQ(ReadTableColumns(session_, "Stakeholder", columns), hr::Ok);
    EXPECT_EQ(Describe(columns), "stakeholder_id:0:10:ro email:2:255:w displayname:2:80:w "
                                 "loginname:2:50:w sys_sortorder:0:10:w sys_readonly:1:0:w");
}

TEST_P(TableColumnsTest, AMissingTableFails) {
    std::vector<TableColumn> columns(1);
    EXPECT_EQ(ReadTableColumns(session_, "nothing", columns), hr::Fail);
    EXPECT_TRUE(columns.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TableColumnsTest, test::BothEngines(), test::EngineName);

// Every table shows on the server the columns it shows in a new file: the setup lists' tables,
// and those to which the server adds a row number of its own.
TEST(ServerTableColumnsTest, EveryTableShowsTheColumnsOfANewFile) {
    QUILLON_SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::TestFolder folder;
    const test::EngineDatabase file(test::Engine::File, folder);
    const test::EngineDatabase server(test::Engine::Server, folder);
    Session fileSession;
    Session serverSession;
    ASSERT_EQ(fileSession.Open(file.Address()), hr::Ok);
    ASSERT_EQ(serverSession.Open(server.Address()), hr::Ok);
    for (const char* table :
         {"Stakeholder", "Component", "Priority", "Severity", "Status", "statustransitions",
          "viewcolumns", "systemsettings", "defectlist", "usersettings"}) {
        std::vector<TableColumn> fileColumns;
        std::vector<TableColumn> serverColumns;
        ASSERT_EQ(ReadTableColumns(fileSession, table, fileColumns), hr::Ok) << table;
        ASSERT_EQ(ReadTableColumns(serverSession, table, serverColumns), hr::Ok) << table;
        // The server's names are the file's in lower case; its settings row also holds the
        // attachment folder, which a file keeps beside itself instead.
        QString expected = Describe(fileColumns).toLower();
        if (QLatin1String(table) == QLatin1String("systemsettings"))
            expected += QStringLiteral(" attachmentroot:2:0:w");
        EXPECT_EQ(Describe(serverColumns), expected) << table;
    }
}

// File only: the file engine's rule of the row number, in tables made by hand.
TEST(FileTableColumnsTest, OnlyASingleIntegerKeyIsTheCounter) {
    test::TestFolder folder;
    Session session;
    ASSERT_EQ(session.Open(folder.CreateDatabase(
                  "t.quil", "CREATE TABLE pair (a INTEGER, b INTEGER, PRIMARY KEY (a, b));"
                            "CREATE TABLE coded (code int PRIMARY KEY, name TEXT(20))")),
              hr::Ok);
    std::vector<TableColumn> columns;
    ASSERT_EQ(ReadTableColumns(session, "pair", columns), hr::Ok);
    EXPECT_EQ(Describe(columns), "a:0:10:w b:0:10:w");
    // "int" is not the row number: the engine keeps such a key apart and it must be written.
    ASSERT_EQ(ReadTableColumns(session, "coded", columns), hr::Ok);
    EXPECT_EQ(Describe(columns), "code:0:10:w name:2:20:w");
}

} // namespace
} // namespace quil::db
