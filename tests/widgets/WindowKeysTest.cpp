/*
 * Tests for WindowKeys, which binds keys to buttons or callbacks for one window and can make Enter
 * move the focus. A shown, active dialog provides text inputs, a memo, a table view and OK and
 * cancel buttons, with click counters. The tests check a bound key while its button is disabled
 * under both WhenOff modes, that keys in another window are ignored, how Enter moves through
 * inputs but stays in a memo or an open cell, that a key passed on to parent widgets fires its
 * binding once, and the Ctrl+S, Escape and Enter keys set up by forEditor.
 */
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A small window shown and active, so that the focus behaves as for a user.
struct Window {
    // Every widget is a child of the dialog and is deleted with it.
    QDialog dialog;
    // Members are created in declaration order, which sets the focus order first, memo, second,
    // view, ok, cancel that the Enter tests rely on.
    QLineEdit* first = new QLineEdit(&dialog);
    QPlainTextEdit* memo = new QPlainTextEdit(&dialog);
    QLineEdit* second = new QLineEdit(&dialog);
    QTableView* view = new QTableView(&dialog);
    QStandardItemModel model{2, 1};
    QPushButton* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    QPushButton* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    int oks = 0, cancels = 0;

    Window()
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(memo), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(view), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
            layout->addWidget(w);
        view->setModel(&model);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++oks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancels; });
        dialog.show();
        // Making the dialog active lets setFocus and key clicks act as for a user.
        QApplication::setActiveWindow(&dialog);
    }
    void enter(QWidget* at)
    {
        at->setFocus();
        // Focus is set first so that the Return key reaches the widget the test names.
        QTest::keyClick(at, Qt::Key_Return);
    }
};

TEST(WindowKeys, ButtonKeyWhileTheButtonIsOff)
{
    // With the button enabled, Delete clicks it and the text is untouched in both modes; with it
    // disabled, Swallow eats the key while PassOn lets the line edit delete the "a".
    const struct {
        WindowKeys::WhenOff off;
        bool enabled;
        int clicks;
        const char* textLeft;
    } cases[] = {
        {WindowKeys::WhenOff::Swallow, true, 1, "abc"},
        {WindowKeys::WhenOff::Swallow, false, 0, "abc"},  // the window's key, even while it does nothing
        {WindowKeys::WhenOff::PassOn, true, 1, "abc"},
        {WindowKeys::WhenOff::PassOn, false, 0, "bc"},    // goes on to the text box
    };
    for (const auto& c : cases) {
        // A fresh window for each case keeps counters and text from leaking between cases.
        Window w;
        // The dialog parents the WindowKeys object and so owns it.
        auto* keys = new WindowKeys(&w.dialog);
        keys->bind(QKeyCombination(Qt::Key_Delete), w.cancel, c.off);
        w.cancel->setEnabled(c.enabled);
        w.first->setText(QStringLiteral("abc"));
        w.first->setCursorPosition(0);
        QTest::keyClick(w.first, Qt::Key_Delete);
        EXPECT_EQ(w.cancels, c.clicks) << int(c.off) << c.enabled;
        EXPECT_EQ(w.first->text(), QString::fromLatin1(c.textLeft)) << int(c.off) << c.enabled;
    }
}

TEST(WindowKeys, KeysOfAnotherWindowAreLeftAlone)
{
    Window w;
    auto* keys = new WindowKeys(&w.dialog);
    keys->bind(QKeyCombination(Qt::Key_Delete), w.cancel);
    // The key is typed into a second dialog that is never shown, where the binding on the first
    // dialog must not react.
    QDialog other;
    auto* edit = new QLineEdit(QStringLiteral("abc"), &other);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(w.cancels, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
}

TEST(WindowKeys, EnterMovesOnButNotInAMemoOrAnOpenCell)
{
    Window w;
    (new WindowKeys(&w.dialog))->enterMovesFocus();
    w.enter(w.first);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    w.enter(w.memo);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("\n"));
    w.enter(w.second);
    EXPECT_EQ(QApplication::focusWidget(), w.view);
    w.enter(w.view);  // out of the grid
    EXPECT_EQ(QApplication::focusWidget(), w.ok);

    // Enter in an open cell finishes the typing and stays in the grid.
    const QModelIndex cell = w.model.index(1, 0);
    w.view->setCurrentIndex(cell);
    w.view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && WindowKeys::isCellEditor(editor));
    editor->setText(QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor's text only when events are processed, so the model is checked
    // afterwards.
    QApplication::processEvents();  // the view takes the typing on its next turn
    EXPECT_EQ(w.model.data(cell).toString(), QStringLiteral("typed"));
    EXPECT_EQ(QApplication::focusWidget(), w.view);
    // Neither button was pressed by any Enter in this test.
    EXPECT_EQ(w.oks + w.cancels, 0);
}

TEST(WindowKeys, AKeyPassedOnToTheParentsCountsOnce)
{
    Window w;
    int chosen = 0;
    (new WindowKeys(&w.dialog))->bind(QKeyCombination(Qt::Key_Return), [&w](QWidget* at) { return at == w.view; },
                                      [&chosen] { ++chosen; });
    w.enter(w.view);
    EXPECT_EQ(chosen, 1);
    // The cell editor lets Enter go on to the grid; it is still the cell's key.
    const QModelIndex cell = w.model.index(0, 0);
    w.view->setCurrentIndex(cell);
    w.view->edit(cell);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(WindowKeys::isCellEditor(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The editor passes Enter on to the grid, yet the binding is not called a second time.
    EXPECT_EQ(chosen, 1);
}

TEST(WindowKeys, EditorKeysPressOkAndCancel)
{
    Window w;
    // forEditor binds Ctrl+S to OK and Escape to cancel, and makes Enter move the focus.
    WindowKeys::forEditor(&w.dialog, w.ok, w.cancel);
    w.second->setFocus();
    QTest::keyClick(w.second, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(w.second, Qt::Key_Escape);
    EXPECT_EQ(w.oks, 1);
    EXPECT_EQ(w.cancels, 1);

    w.ok->setEnabled(false);
    // With OK disabled, Ctrl+S does not press it.
    QTest::keyClick(w.second, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.oks, 1);
    w.ok->setEnabled(true);

    // Enter moves on from an input, and presses OK or cancel when it has the focus.
    w.enter(w.second);
    EXPECT_EQ(QApplication::focusWidget(), w.view);
    EXPECT_EQ(w.oks, 1);
    // Enter on a focused button presses it instead of moving on.
    w.enter(w.ok);
    EXPECT_EQ(w.oks, 2);
    w.enter(w.cancel);
    EXPECT_EQ(w.cancels, 2);
}
}  // namespace
