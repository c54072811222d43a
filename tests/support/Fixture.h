#pragma once
#include "support/Doubles.h"

#include "data/DataDm.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Each test gets a fresh program folder holding a new database (copied from one
// template made once per test program), a data module connected to it, the
// clock pinned to 2026-03-09 10:00 and "admin" signed in. Messages, modal
// windows and desktop actions go to the scripted doubles.
//
// With KORVAN_TEST_SERVER set to a libpq connection string (scripts/test.sh
// starts a throwaway cluster), the database is a new one on that server, made
// from a template database, and is dropped after the test.
class KorvanTest : public ::testing::Test {
public:
    // The tests run on the server engine (KORVAN_TEST_SERVER is set).
    static bool onServer();
    // A connection string for one database of the test server.
    static QString serverInfo(const QString& database);

protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return dir_.path(); }
    QString dbFile() const;
    Connection& db() { return dm_->ADOcnn(); }
    // Opens a second connection on the same file, as another program instance would.
    std::unique_ptr<Connection> secondConnection() const;

    ScriptedMessages messages;
    ScriptedModals modals;
    RecordingDesktop desktop;

    static QString templateFile();  // the seeded template database (file engine)


private:
    QString serverDatabase_;
    QTemporaryDir dir_;
    std::unique_ptr<TdmData> dm_;
};

// A test about what only the embedded file can do (its pages, its file copy).
#define KORVAN_FILE_ENGINE_ONLY()                                                    \
    do {                                                                             \
        if (KorvanTest::onServer()) GTEST_SKIP() << "only the file engine has this"; \
    } while (0)

// A test of what only a shared server is for (many users writing at once).
#define KORVAN_SERVER_ENGINE_ONLY()                                                       \
    do {                                                                                  \
        if (!KorvanTest::onServer()) GTEST_SKIP() << "only a shared server is for this"; \
    } while (0)
