/*
 * Test doubles for the platform's message boxes, modal dialogs and desktop services.
 * ScriptedMessages and ScriptedModals install a handler when built and remove it when destroyed,
 * answering each shown message or dialog from a first-in, first-out queue of expectations filled
 * by expect(), while verifyDone reports the ones never used. RecordingDesktop installs itself as
 * the Desktop, records dialog titles, filters and opened documents, and answers from preset lists.
 */
#include "support/Doubles.h"

#include "platform/Messages.h"

#include <gtest/gtest.h>

ScriptedMessages::ScriptedMessages()
{
    // Text and kind are recorded before the queue is checked, so unexpected messages are kept too.
    Gateways::setMessageHandler([this](const QString& text, int kind) {
        shown_ << text;
        kinds_ << kind;
        if (queue_.empty()) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
            return 2;
        }
        const Expected e = queue_.front();
        queue_.pop_front();
        // The expected fragment only needs to be part of the message, not the whole text.
        EXPECT_TRUE(text.contains(e.fragment))
            << "message \"" << text.toStdString() << "\" where \"" << e.fragment.toStdString() << "\" was expected";
        return e.answer;
    });
}

// Clearing the handler stops later code from calling into a destroyed object.
ScriptedMessages::~ScriptedMessages() { Gateways::setMessageHandler(nullptr); }

ScriptedMessages& ScriptedMessages::expect(const QString& fragment, int answer)
{
    queue_.push_back({fragment, answer});
    return *this;
}

void ScriptedMessages::verifyDone()
{
    for (const Expected& e : queue_) ADD_FAILURE() << "message never shown: " << e.fragment.toStdString();
    queue_.clear();
}

// Only the records are cleared; queued expectations stay.
void ScriptedMessages::clear()
{
    shown_.clear();
    kinds_.clear();
}

ScriptedModals::ScriptedModals()
{
    Gateways::setModalHandler([this](QDialog* dialog) {
        const QString cls = QString::fromLatin1(dialog->metaObject()->className());
        if (queue_.empty()) {
            ADD_FAILURE() << "unexpected modal window: " << cls.toStdString();
            return int(QDialog::Rejected);
        }
        // The expectation is moved out before pop_front, so its driver outlives the queue entry.
        Expected e = std::move(queue_.front());
        queue_.pop_front();
        EXPECT_EQ(cls.toStdString(), e.className.toStdString());
        return e.driver(dialog);
    });
}

ScriptedModals::~ScriptedModals() { Gateways::setModalHandler(nullptr); }

ScriptedModals& ScriptedModals::expect(const QString& className, Driver driver)
{
    queue_.push_back({className, std::move(driver)});
    return *this;
}

void ScriptedModals::verifyDone()
{
    for (const Expected& e : queue_) ADD_FAILURE() << "modal window never shown: " << e.className.toStdString();
    queue_.clear();
}

RecordingDesktop::RecordingDesktop() { Desktop::install(this); }
RecordingDesktop::~RecordingDesktop() { Desktop::install(nullptr); }

namespace {
// Returns an empty string once the preset answers run out.
QString next(std::deque<QString>& answers)
{
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
}
}

QString RecordingDesktop::openFileName(QWidget*, const QString& title, const QString&, const QString& filter)
{
    dialogTitles << title;
    dialogFilters << filter;
    return next(answers);
}

QString RecordingDesktop::saveFileName(QWidget*, const QString& title, const QString&, const QString& filter,
                                       QString* selectedFilter)
{
    dialogTitles << title;
    dialogFilters << filter;
    // A file type is used only when the caller asks for the selected filter and one is queued.
    if (selectedFilter && !fileTypes.empty()) {
        *selectedFilter = fileTypes.front();
        fileTypes.pop_front();
    }
    return next(answers);
}

QString RecordingDesktop::existingDirectory(QWidget*, const QString& title, const QString&)
{
    dialogTitles << title;
    return next(answers);
}

QString RecordingDesktop::password(QWidget*, const QString& title, const QString&)
{
    dialogTitles << title;
    return next(answers);
}

bool RecordingDesktop::openDocument(const QString& pathOrUrl)
{
    opened << pathOrUrl;
    return documentsOpen;
}

bool RecordingDesktop::startProgram(const QStringList& candidates, const QStringList&)
{
    if (!programsInstalled) return false;
    // Records the first candidate; value(0) gives an empty string when the list is empty.
    started << candidates.value(0);
    return true;
}
