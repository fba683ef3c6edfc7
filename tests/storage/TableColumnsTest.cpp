#include "storage/TableColumns.h"
#include "storage/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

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
        TypeCase{"", ColumnKind::Other, 0}));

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

TEST(TableColumnsTest, StakeholderColumnsInTableOrderWithTheCounterReadOnly) {
    test::TestFolder folder;
    test::ScriptedPrompt prompt;
    Session session;
    ASSERT_EQ(session.Open(test::BuildNewDatabase(folder, "team.quil", prompt)), hr::Ok);
    std::vector<TableColumn> columns;
    // The table name is matched as the engine matches it, without regard to case.
    ASSERT_EQ(ReadTableColumns(session, "Stakeholder", columns), hr::Ok);
    EXPECT_EQ(Describe(columns), "stakeholder_id:0:10:ro email:2:255:w displayname:2:80:w "
                                 "loginname:2:50:w sys_sortorder:0:10:w sys_readonly:1:0:w");
}

TEST(TableColumnsTest, OnlyASingleIntegerKeyIsTheCounter) {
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

TEST(TableColumnsTest, AMissingTableFails) {
    test::TestFolder folder;
    Session session;
    ASSERT_EQ(session.Open(folder.CreateDatabase("t.quil")), hr::Ok);
    std::vector<TableColumn> columns(1);
    EXPECT_EQ(ReadTableColumns(session, "nothing", columns), hr::Fail);
    EXPECT_TRUE(columns.empty());
}

} // namespace
} // namespace quil::db
