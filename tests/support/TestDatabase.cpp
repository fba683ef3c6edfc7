/*
 * Creates the per-test folder and writes raw database files and other files into it directly,
 * through the sqlite3 C API and QFile rather than the program's storage layer.
 */
#include "TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quil::test {

TestFolder::TestFolder() {
    EXPECT_TRUE(dir_.isValid());
}

QString TestFolder::CreateDatabase(const QString& name, const QString& sql) const {
    const QString path = Path(name);
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    char* error = nullptr;
    // An empty script still runs one statement, so the new file is written as a database.
    const QByteArray script =
        (sql.isEmpty() ? QStringLiteral("PRAGMA user_version=0") : sql).toUtf8();
    EXPECT_EQ(sqlite3_exec(handle, script.constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
    return path;
}

void TestFolder::WriteFile(const QString& name, const QByteArray& content) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace quil::test
