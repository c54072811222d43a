/*
 * Turns any exception a command handler throws into one error box, inside the handler's own
 * FailureScope, so a failure is shown once and never reaches the caller.
 */
#include "platform/Reported.h"

#include "platform/Messages.h"
#include "platform/db/DbError.h"

QString failureText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

bool runReported(const std::function<void()>& handler, const QString& prefix)
{
    FailureScope scope;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ShowMess(prefix + failureText(e), MessError);
    } catch (...) {
        ShowMess(prefix + QStringLiteral("未知错误"), MessError);
    }
    return false;
}
