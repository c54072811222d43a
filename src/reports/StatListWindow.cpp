/*
 * Gives every statistics list window the same toolbar, keys, context menu and status bar, with the
 * list-specific parts supplied through StatListSetup. The constructor wires the buttons it finds
 * by object name. start must run after the grid's columns are set, because it loads the stored
 * layout over them and turns navigation off. Query runs the setup's query, then sets the
 * record-count panel and the move buttons, which the four move commands keep in step with the
 * current row. Reports read their variables through a guarded callback that stops answering once
 * this object is destroyed.
 */
#include "reports/StatListWindow.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "reports/ReportServices.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "widgets/GridLayout.h"
#include "widgets/Icons.h"
#include "widgets/RowLegend.h"
#include "widgets/WindowKeys.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

StatListWindow::StatListWindow(QDialog* window, DataGrid* grid, QStatusBar* statusBar, StatListSetup setup)
    : QObject(window), window_(window), grid_(grid), setup_(std::move(setup))
{
    // There are three panels: the first shows the window title, and the third shows the record
    // count and takes the spare width through stretch 1.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(statusBar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(i == 2 ? 160 : 120);
        statusBar->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    panels_[0]->setText(window->windowTitle());

    // tbExit gets no slot from this table; it is connected to reject below, so the button closes
    // the dialog and Escape, bound to that button, does the same.
    const struct { const char* name; const char* icon; void (StatListWindow::*slot)(); } tools[] = {
        {"tbQuery", "edit-find", &StatListWindow::Query},
        {"tbFirst", "go-first", &StatListWindow::First},
        {"tbPrior", "go-previous", &StatListWindow::Prior},
        {"tbNext", "go-next", &StatListWindow::Next},
        {"tbLast", "go-last", &StatListWindow::Last},
        {"tbPrint", "document-print", &StatListWindow::Print},
        {"tbSet", "preferences-system", &StatListWindow::Design},
        {"tbExpert", "x-office-spreadsheet", &StatListWindow::Export},
        {"tbExit", "system-log-out", nullptr},
    };
    for (const auto& t : tools) {
        QToolButton* b = button(t.name);
        // Buttons that are not on the form are skipped here.
        if (!b) continue;
        b->setIcon(Icons::get(t.icon));
        if (t.slot) connect(b, &QToolButton::clicked, this, t.slot);
    }
    if (QToolButton* exit = button("tbExit")) connect(exit, &QToolButton::clicked, window, &QDialog::reject);

    keys_ = new WindowKeys(window);
    keys_->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_Q), button("tbQuery"));
    keys_->bind(QKeyCombination(Qt::Key_Escape), button("tbExit"));
    // While there is no list to move in, the keys stay with the filter inputs.
    const auto off = WindowKeys::WhenOff::PassOn;
    keys_->bind(QKeyCombination(Qt::Key_PageUp), button("tbPrior"), off);
    keys_->bind(QKeyCombination(Qt::Key_PageDown), button("tbNext"), off);
    keys_->bind(QKeyCombination(Qt::Key_End), button("tbLast"), off);
    keys_->bind(QKeyCombination(Qt::Key_Home), button("tbFirst"), off);
    keys_->enterMovesFocus();

    grid->setFooterVisible(1);
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("显示字段列表"), this, &StatListWindow::ChooseColumns);
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("保存当前设置"), this, &StatListWindow::SaveLayout);
    n2->setObjectName(QStringLiteral("N2"));
    // The menu opens at the click point; for a scroll area the request position is in viewport
    // coordinates, so it is mapped from the viewport.
    QTableView* view = grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { PopupMenu1->popup(view->viewport()->mapToGlobal(pos)); });
}

QToolButton* StatListWindow::button(const char* name) const
{
    // The button is looked up by object name on each call, and the result is null when the form
    // has no button of that name.
    return window_->findChild<QToolButton*>(QString::fromLatin1(name));
}

void StatListWindow::start()
{
    LoadGridLayout(grid_, setup_.gridName);
    SetNavButtonsEnabled(window_, false);
}

void StatListWindow::Query()
{
    // With no query set, nothing happens and the count panel keeps its text.
    if (!setup_.query) return;
    // The count is of the rows shown: after a failed query that is the empty
    // list, or the totals' previous result they keep; otherwise the query's
    // own, which counts the rows of a list read in parts not read yet too.
    const int count = setup_.query();
    const bool ok = count >= 0;
    const Dataset* shown = grid_->dataset();
    // For example, a failed query over a grid still showing 12 rows gives 12, so the move buttons
    // stay on. A failed query with no dataset gives 0 and turns them off.
    const int rows = ok ? count : shown ? shown->rowCount() : 0;
    SetNavButtonsEnabled(window_, ok || rows > 0);
    panels_[2]->setText(QStringLiteral("记录数/%1").arg(rows));
}

void StatListWindow::setMoveButtons(bool backward, bool forward)
{
    button("tbFirst")->setEnabled(backward);
    button("tbPrior")->setEnabled(backward);
    button("tbNext")->setEnabled(forward);
    button("tbLast")->setEnabled(forward);
}

void StatListWindow::First()
{
    // The row changes only when there are rows, but the buttons are always set as if at the top.
    if (grid_->dataset() && !grid_->dataset()->isEmpty()) grid_->setCurrentRow(0);
    setMoveButtons(false, true);
}

void StatListWindow::Last()
{
    // Every part is read first, so the last row is the list's true last row and not just the last
    // one read so far.
    grid_->model()->readAll();
    if (grid_->dataset() && !grid_->dataset()->isEmpty()) grid_->setCurrentRow(grid_->dataset()->rowCount() - 1);
    setMoveButtons(true, false);
}

void StatListWindow::Prior()
{
    const int row = grid_->currentRow();
    // With no current row (-1) or at the top, only the backward buttons switch off.
    if (row <= 0) {
        setMoveButtons(false, true);
        return;
    }
    grid_->setCurrentRow(row - 1);
    button("tbNext")->setEnabled(true);
    button("tbLast")->setEnabled(true);
}

void StatListWindow::Next()
{
    const int row = grid_->currentRow();
    // At the last row read so far, the model is asked for more before the bound is checked, so a
    // list read in parts keeps going. If no more arrive, the forward buttons switch off.
    if (row >= 0 && grid_->dataset() && row >= grid_->dataset()->rowCount() - 1) grid_->model()->readMore(1);
    const int count = grid_->dataset() ? grid_->dataset()->rowCount() : 0;
    if (row < 0 || row >= count - 1) {
        setMoveButtons(true, false);
        return;
    }
    grid_->setCurrentRow(row + 1);
    button("tbFirst")->setEnabled(true);
    button("tbPrior")->setEnabled(true);
}

QString StatListWindow::variable(const QString& name) const
{
    // Any name other than these two answers an empty string, and memoDate is also empty when the
    // setup gives no periodText.
    if (name == QLatin1String("memoDate")) return setup_.periodText ? setup_.periodText() : QString();
    if (name == QLatin1String("sCurKHname")) return AppState().CompanyName;
    return QString();
}

namespace {
// The window answers only while it is open.
ReportVariables answerer(const StatListWindow* w)
{
    // A report may keep the callback after this object is gone. The QPointer becomes null when the
    // StatListWindow is destroyed, and every name then answers empty.
    QPointer<const StatListWindow> alive(w);
    return [alive](const QString& name) { return alive ? alive->variable(name) : QString(); };
}
}

void StatListWindow::Print() { PrintReport(setup_.templateName, grid_, answerer(this), window_); }

void StatListWindow::Design() { DesignReport(setup_.templateName, grid_, answerer(this), window_); }

void StatListWindow::Export() { ExportGridToExcel(grid_, setup_.exportTitle, true); }

void StatListWindow::ChooseColumns() { ChooseGridColumns(grid_); }

void StatListWindow::SaveLayout()
{
    // Only answer 1 saves; any other answer leaves the stored layout unchanged.
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) != 1) return;
    SaveGridLayout(grid_, setup_.gridName);
}

QString StatListWindow::statusText(int panel) const
{
    // A panel index outside 0..2 answers empty instead of reading past the array.
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void StatListWindow::paintPayableRows(const QString& flagField, bool amountsNegative)
{
    DataGrid* grid = grid_;
    const QColor ink(Qt::red);
    // The field index is looked up on each call, so the rule follows whatever dataset the grid
    // holds when it paints. Rows with no such field, a null flag or a value other than -1 keep the
    // default colours.
    grid_->setRowColor([grid, flagField, ink](int row, QColor& text, QColor& background) {
        const Dataset* ds = grid->dataset();
        const int col = ds ? ds->fieldIndex(flagField) : -1;
        if (col < 0 || ds->isNull(row, col) || ds->integer(row, col) != -1) return false;
        text = ink;
        background = Colors::buttonFace();
        return true;
    });
    // The legend goes into the status bar that holds the panels, as a permanent widget.
    if (auto* bar = qobject_cast<QStatusBar*>(panels_[0]->parentWidget()))
        bar->addPermanentWidget(new RowLegend({{ink, Colors::buttonFace(),
                                                amountsNegative ? QStringLiteral("付款合同（金额为负）")
                                                                : QStringLiteral("付款合同")}},
                                              bar));
}
