#pragma once

#include "support/TestDatabase.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quil::test {

enum class Engine { File, Server };

// Names the engine in a parameterized test's name.
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

// A server database of its own for one test, dropped again at its end. The server is the one
// tools/test.sh starts (QUILLON_TEST_PGHOST, QUILLON_TEST_PGUSER).
class ServerDatabase {
public:
    // Whether the tests have a server; a server test without one skips with a loud reason.
    static bool Available();
    // A new Quillon database (copied from a template made once per server), or an empty one.
    enum class Content { Quillon, Empty };
    explicit ServerDatabase(Content content = Content::Quillon);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    const QString& Address() const { return address_; }
    const QString& Name() const { return name_; }
    // The address of another database on the same server.
    static QString AddressOf(const QString& name);

private:
    QString name_;
    QString address_;
};

// A new database of the current version on the engine: a file in the folder (the workflow
// chosen through a scripted prompt) or a server database of the test's own.
class EngineDatabase {
public:
    EngineDatabase(Engine engine, const TestFolder& folder,
                   const QString& fileName = QStringLiteral("team.quil"));
    const QString& Address() const { return address_; }
    Engine Kind() const { return engine_; }

private:
    Engine engine_;
    std::optional<ServerDatabase> server_;
    QString address_;
};

#define QUILLON_SKIP_WITHOUT_SERVER(engine)                                                        \
    do {                                                                                           \
        if ((engine) == ::quil::test::Engine::Server &&                                            \
            !::quil::test::ServerDatabase::Available())                                            \
            GTEST_SKIP() << "no test server: run the tests through tools/test.sh";                 \
    } while (false)

} // namespace quil::test
