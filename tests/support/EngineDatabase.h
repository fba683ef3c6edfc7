#pragma once

#include "support/TestDatabase.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace quil::test {

enum class Engine { File, Server };

inline void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::File ? "File" : "Server");
}

// Names the engine in a parameterized test's name.
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

// Names a test of a table of cases on an engine after both: "Server_WidthDragged".
struct EngineAndCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Engine, Case>>& info) const {
        return (std::get<0>(info.param) == Engine::File ? "File_" : "Server_") +
               std::get<1>(info.param).name;
    }
};

// A fixture that builds its database on the engine its test runs on.
class OnEngine {
public:
    virtual ~OnEngine() = default;
    virtual Engine TheEngine() const = 0;
};

// The fixture on each engine: TEST_P with INSTANTIATE_TEST_SUITE_P over the engines.
template <typename Fixture>
class OnEachEngine : public Fixture, public ::testing::WithParamInterface<Engine> {
public:
    Engine TheEngine() const override { return GetParam(); }
};

// The fixture on each engine with a table of cases: the parameter is (engine, case), made
// with ::testing::Combine, the test reads its case through TheCase().
template <typename Fixture, typename Case>
class OnEachEngineWith : public Fixture,
                         public ::testing::WithParamInterface<std::tuple<Engine, Case>> {
public:
    Engine TheEngine() const override { return std::get<0>(this->GetParam()); }
    const Case& TheCase() const { return std::get<1>(this->GetParam()); }
};

// The fixture on the file engine only, for tests of what only a file has.
template <typename Fixture> class OnFileOnly : public Fixture {
public:
    Engine TheEngine() const override { return Engine::File; }
};

// The engines a test of both runs on.
inline auto BothEngines() {
    return ::testing::Values(Engine::File, Engine::Server);
}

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
    // Runs a statement as the server's administrator would, on its maintenance database.
    static void OnServer(const QString& sql);
    // Lets nobody connect to the database, and ends every session on it (waiting until each has
    // ended, so that the test's next statement meets a closed connection), or lets them back.
    static void AllowConnections(const QString& name, bool allow);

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
