#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quil::test {

// A folder of its own for each test, with helpers for the files a database test needs.
class TestFolder {
public:
    TestFolder();
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Creates a database file with the given statements (";"-separated) run on it.
    QString CreateDatabase(const QString& name, const QString& sql = QString()) const;
    void WriteFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
};

} // namespace quil::test
