/*
 * Builds and runs the main window: a status bar with a clock, the numbered command actions with
 * the menus, toolbar and grid menu that place them, and the contract browser in the central area.
 * Each action has an Entry in entries_ holding its shown flag, its handler and, for batch entries,
 * the command whose handler it borrows. updateEntry derives visibility, enabled state and tooltip
 * from that entry, and every setter calls it after a change. FormCreate builds everything,
 * FormShow runs once on the first show, and closeEvent confirms, stops the clock and may offer a
 * backup.
 */
#include "contracts/TFrmMain.h"
#include "widgets/Icons.h"

#include "ui_TFrmMain.h"

#include "contracts/ContractBrowser.h"
#include "contracts/MainCommandHandlers.h"
#include "widgets/DataGrid.h"

#include <QTableView>

#include "access/OperAccess.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/SeedData.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/Reported.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// Set by FormCreate, and cleared by the destructor only while it still points at this window.
TFrmMain* FrmMain = nullptr;

namespace {
const QString kNotOpen = QStringLiteral("该功能尚未开放");

// Prefixed with a space, like the other panel texts.
QString nowText() { return QLatin1Char(' ') + Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// Toolbar pictures by their freedesktop names.
struct Picture {
    const char* name;
    const char* icon;
};
// Looked up by object name in buildToolBar; a name with no matching action is skipped. tbSH and
// tbPZ share one icon.
const Picture kPictures[] = {
    {"tbReLogin", "system-log-out"},        {"Action208", "x-office-address-book"},
    {"Action209", "x-office-spreadsheet"},  {"Action210", "x-office-calendar"},
    {"Action211", "accessories-text-editor"}, {"Action212", "mail-attachment"},
    {"Action201", "document-new"},          {"Action207", "edit-copy"},
    {"Action202", "document-properties"},   {"Action203", "edit-delete"},
    {"tbSH", "emblem-readonly"},            {"Action402", "appointment-new"},
    {"tbClose", "system-shutdown"},         {"tbPZ", "emblem-readonly"},
};
}

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent), ui(new Ui::TFrmMain)
{
    ui->setupUi(this);
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    if (FrmMain == this) FrmMain = nullptr;
    // Clearing the globals only when they still point here leaves another window's registration
    // untouched.
    if (CommandSurface::current() == this) CommandSurface::setCurrent(nullptr);
    delete ui;
}

void TFrmMain::FormCreate()
{
    // Both globals are set before buildContractArea creates the browser and the command handlers.
    FrmMain = this;
    CommandSurface::setCurrent(this);
    // One settings object for the process; read again now that the window exists.
    if (dmData) dmData->reloadSettings();
    // The order matters. buildMenus, buildToolBar and buildGridMenu index commands_ and the
    // follower actions made by buildCommands. wireOwnItems finds, by name, actions made by
    // buildMenus and buildToolBar. buildContractArea reads miNavTree.
    buildStatusBar();
    buildCommands();
    buildMenus();
    buildToolBar();
    buildGridMenu();
    wireOwnItems();
    buildContractArea();
    // The timer only starts in FormShow; from then on it rewrites status panel 3 every 1000 ms.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
}

void TFrmMain::buildStatusBar()
{
    // Panel 1 shows the operator and panel 3 the clock. Panel 4 has no minimum width and takes the
    // stretch, so it fills the rest of the bar, right-aligned.
    const char* names[] = {"StatusPanel0", "StatusPanel1", "StatusPanel2", "StatusPanel3", "StatusPanel4"};
    const QString texts[] = {QStringLiteral(" 当前用户"), QString(), QStringLiteral(" 当前日期时间"), QString(),
                             AppStateRecord::MakerBanner};
    const int widths[] = {70, 120, 100, 160, 0};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(texts[i], this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (widths[i]) l->setMinimumWidth(widths[i]);
        panels_[i] = l;
        if (i == 4) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            statusBar()->addWidget(l, 1);
        } else {
            statusBar()->addWidget(l);
        }
    }
}

// An out-of-range index returns nullptr instead of reading past panels_.
QLabel* TFrmMain::statusPanel(int i) const { return i >= 0 && i < 5 ? panels_[i] : nullptr; }

// --- commands ---

const QVector<int>& TFrmMain::commandCodes()
{
    // Built on the first call and shared afterwards. It keeps the permission table's order,
    // inserts 107 just before 108 and appends 31. For example, a table ending in 108 and 501
    // yields …, 107, 108, 501, 31.
    static const QVector<int> all = [] {
        QVector<int> codes;
        for (const SeedData::Permission& p : SeedData::permissions()) {
            // A non-numeric code becomes 0 through toInt.
            const int code = QString::fromLatin1(p.code).toInt();
            if (code == 108) codes << 107;  // 项目类型 sits between 单位类型 and 自定义设置
            codes << code;
        }
        codes << 31;
        return codes;
    }();
    return all;
}

QAction* TFrmMain::makeAction(const QString& name, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    return a;
}

void TFrmMain::buildCommands()
{
    // Captions come from the permission table by number. 107 and 31, added in commandCodes, get
    // theirs here. A code without a caption gets an empty text.
    QHash<int, QString> captions;
    for (const SeedData::Permission& p : SeedData::permissions())
        captions.insert(QString::fromLatin1(p.code).toInt(), QString::fromUtf8(p.caption));
    captions.insert(107, QStringLiteral("项目类型"));
    captions.insert(31, QStringLiteral("导出"));

    for (int code : commandCodes()) {
        QAction* a = makeAction(QStringLiteral("Action%1").arg(code), captions.value(code));
        commands_.insert(code, a);
        entries_.insert(a, Entry{a});
        // The entry is looked up when the action fires, so a handler set later is used without
        // reconnecting.
        connect(a, &QAction::triggered, this, [this, a] { if (const Entry* e = entryOf(a)) trigger(*e); });
    }
    // The main window's keys; they reach a command only while it is shown
    // and available, because a disabled action takes no shortcut.
    commands_[201]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    commands_[202]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    commands_[203]->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_Delete)});
    // Adding the actions to the window itself lets their window-wide shortcuts work whatever menu
    // or toolbar holds them.
    addActions({commands_[201], commands_[202], commands_[203]});

    tbSH = makeAction(QStringLiteral("tbSH"), QStringLiteral("审批"));
    tbPZ = makeAction(QStringLiteral("tbPZ"), QStringLiteral("批准"));
    // The batch entries copy the captions of 213 and 214, so those commands must already exist in
    // commands_.
    nGGtype = makeAction(QStringLiteral("nGGtype"), commands_[213]->text());
    nGGdept = makeAction(QStringLiteral("nGGdept"), commands_[214]->text());
    for (QAction* a : {tbSH, tbPZ, nGGtype, nGGdept}) {
        entries_.insert(a, Entry{a});
        connect(a, &QAction::triggered, this, [this, a] { if (const Entry* e = entryOf(a)) trigger(*e); });
    }
    // follows makes these entries run, and be enabled, by the handlers of 213 and 214, while each
    // keeps its own shown flag.
    entries_[nGGtype].follows = 213;
    entries_[nGGdept].follows = 214;

    // With no handlers yet, every entry starts disabled with the kNotOpen tooltip.
    for (Entry& e : entries_) updateEntry(e);
}

void TFrmMain::buildMenus()
{
    // A 0 in a code list places a separator. Every other code must be in commands_, because
    // QHash::operator[] inserts a null action for a missing key.
    auto place = [this](QMenu* menu, std::initializer_list<int> codes) {
        for (int code : codes) {
            if (code == 0) menu->addSeparator();
            else menu->addAction(commands_[code]);
        }
    };
    // Menu tooltips are made visible so the kNotOpen text appears on unavailable items.
    for (QMenu* m : {ui->mi100, ui->mi200, ui->mi300, ui->mi400, ui->mi500, ui->miView, ui->miTools, ui->miHelp})
        m->setToolTipsVisible(true);

    place(ui->mi100, {101, 102, 103, 0, 104, 105, 106, 108, 0});
    // Items that are not numbered commands are created here and wired by name in wireOwnItems.
    ui->mi100->addAction(makeAction(QStringLiteral("miReLogin"), QStringLiteral("重新登录")));
    ui->mi100->addAction(makeAction(QStringLiteral("miExit"), QStringLiteral("退出系统")));
    place(ui->mi200, {201, 207, 202, 203, 204, 301, 0, 208, 209, 210, 211, 212, 0, 205, 206});
    place(ui->mi300, {301, 302, 0, 303, 307, 304, 305, 306, 308, 309, 310, 311});
    place(ui->mi400, {401, 402, 0, 403, 404, 405, 406, 407, 408});
    place(ui->mi500, {501, 506, 502, 503, 0, 504});

    const std::pair<const char*, const char*> views[] = {
        {"miToolBar", "工具栏"}, {"miNavTree", "导航树"}, {"miStatusBar", "状态栏"}};
    // The view toggles start checked because the toolbar, navigation panel and status bar start
    // visible. wireOwnItems ties toggled to their visibility.
    for (const auto& [name, caption] : views) {
        QAction* a = makeAction(QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setCheckable(true);
        a->setChecked(true);
        ui->miView->addAction(a);
    }
    ui->miTools->addAction(makeAction(QStringLiteral("miCalc"), QStringLiteral("计算器")));
    ui->miTools->addAction(makeAction(QStringLiteral("miNotepad"), QStringLiteral("笔记本")));
    ui->miHelp->addAction(makeAction(QStringLiteral("miHelpFile"), QStringLiteral("帮助文件")));
    QAction* tip = makeAction(QStringLiteral("miTip"), QStringLiteral("每日一贴"));
    // miTip is created but stays hidden and is never connected.
    tip->setVisible(false);
    ui->miHelp->addAction(tip);
    ui->miHelp->addAction(makeAction(QStringLiteral("miFAQ"), QStringLiteral("常见问题")));
    ui->miHelp->addSeparator();
    ui->miHelp->addAction(makeAction(QStringLiteral("miReadme"), QStringLiteral("自述文件")));
    ui->miHelp->addAction(makeAction(QStringLiteral("miWhatsNew"), QStringLiteral("最新功能")));
    ui->miHelp->addSeparator();
    ui->miHelp->addAction(makeAction(QStringLiteral("miAbout"), QStringLiteral("关于我们")));
    ui->miHelp->addAction(makeAction(QStringLiteral("miWebSite"), QStringLiteral("浏览作者的网站")));
}

void TFrmMain::buildToolBar()
{
    QToolBar* bar = ui->ToolBar1;
    QAction* reLogin = makeAction(QStringLiteral("tbReLogin"), QStringLiteral("重新登录"));
    QAction* closeAction = makeAction(QStringLiteral("tbClose"), QStringLiteral("关闭"));
    bar->addAction(reLogin);
    bar->addSeparator();
    // Toolbar, menus and grid menu share the same QAction objects, so shown, enabled and tooltip
    // changes apply in every place at once.
    for (int code : {208, 209, 210, 211, 212}) bar->addAction(commands_[code]);
    bar->addSeparator();
    for (int code : {201, 207, 202, 203}) bar->addAction(commands_[code]);
    bar->addSeparator();
    bar->addAction(tbSH);
    bar->addAction(commands_[402]);
    bar->addSeparator();
    bar->addAction(closeAction);
    // findChild searches this window's children, which include every action makeAction created
    // with this as parent.
    for (const Picture& p : kPictures)
        if (auto* a = findChild<QAction*>(QLatin1String(p.name)))
            a->setIcon(Icons::get(p.icon));
}

void TFrmMain::buildGridMenu()
{
    // Popped up by the grid's custom context-menu request; see buildContractArea.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setToolTipsVisible(true);
    for (int code : {201, 207, 202, 203}) PopupMenu1->addAction(commands_[code]);
    PopupMenu1->addSeparator();
    for (int code : {204, 301, 205, 206}) PopupMenu1->addAction(commands_[code]);
    PopupMenu1->addAction(nGGtype);
    PopupMenu1->addAction(nGGdept);
}

// The items that are no numbered commands: re-login, exit, view, tools, help.
void TFrmMain::wireOwnItems()
{
    // These names must match those given to makeAction, otherwise findChild returns nullptr.
    auto item = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    // The two re-login items differ: only the toolbar one also asks for the contract list to be
    // refreshed.
    connect(item("miReLogin"), &QAction::triggered, this, [this] { runReported([this] { miReLoginClick(); }); });
    connect(item("tbReLogin"), &QAction::triggered, this, [this] { runReported([this] { tbReLoginClick(); }); });
    // Exit goes through close(), so closeEvent's confirmation and backup offer still apply.
    connect(item("miExit"), &QAction::triggered, this, &QWidget::close);
    connect(item("tbClose"), &QAction::triggered, this, &QWidget::close);

    connect(item("miToolBar"), &QAction::toggled, ui->ToolBar1, &QWidget::setVisible);
    connect(item("miStatusBar"), &QAction::toggled, ui->StatusBar1, &QWidget::setVisible);
    // navigationPanel_ may not be set yet; setNavigationPanel applies the toggle's state when a
    // panel arrives.
    connect(item("miNavTree"), &QAction::toggled, this, [this](bool on) {
        if (navigationPanel_) navigationPanel_->setVisible(on);
    });

    connect(item("miCalc"), &QAction::triggered, this, [] {
        // The candidate programs are handed over in order; the warning shows only when
        // startProgram returns false.
        if (!Desktop::instance().startProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                               QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                               QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")}))
            ShowMess(QStringLiteral("系统中没有找到计算器程序，请先安装一个计算器（例如 gnome-calculator）。"), MessWarning);
    });
    connect(item("miNotepad"), &QAction::triggered, this, [] {
        if (!Desktop::instance().startProgram({QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"),
                                               QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("mousepad"),
                                               QStringLiteral("pluma"), QStringLiteral("xed"), QStringLiteral("leafpad")}))
            ShowMess(QStringLiteral("系统中没有找到文本编辑程序，请先安装一个文本编辑器（例如 gedit）。"), MessWarning);
    });
    connect(item("miHelpFile"), &QAction::triggered, this, [] {
        // The help comes as help.html; a help.CHM placed in the program folder is opened instead.
        const QString chm = ProgramFolder::file(QStringLiteral("help.CHM"));
        const QString html = ProgramFolder::file(QStringLiteral("help.html"));
        Desktop::instance().openDocument(QFileInfo::exists(chm) ? chm : html);
    });
    connect(item("miReadme"), &QAction::triggered, this,
            [] { Desktop::instance().openDocument(ProgramFolder::file(QStringLiteral("readme.txt"))); });
    connect(item("miWhatsNew"), &QAction::triggered, this,
            [] { Desktop::instance().openDocument(ProgramFolder::file(QStringLiteral("whatisnew.txt"))); });
    // 常见问题 does nothing by design; the about box and the web site wait for setMenuItemHandler.
    for (const char* name : {"miAbout", "miWebSite"}) {
        // These stay disabled until setMenuItemHandler connects a handler and enables them again.
        item(name)->setEnabled(false);
        item(name)->setToolTip(kNotOpen);
    }


    // Commands 102 and 103 get their handlers here, through the same path as every numbered
    // command.
    setCommandHandler(102, [this] { ShowModPass(this); });
    setCommandHandler(103, [this] { ShowOperList(this); });
}

TFrmMain::Entry* TFrmMain::entryOf(QAction* a)
{
    // The pointer refers into entries_ and stays valid only until an insert changes the hash.
    auto it = entries_.find(a);
    return it == entries_.end() ? nullptr : &it.value();
}

const TFrmMain::Entry* TFrmMain::entryOf(QAction* a) const
{
    auto it = entries_.constFind(a);
    return it == entries_.constEnd() ? nullptr : &it.value();
}

void TFrmMain::updateEntry(Entry& e)
{
    // For a follower, availability comes from the followed command's handler. For example, nGGtype
    // is enabled only when nGGtype is shown and 213 has a handler, whatever 213's own shown flag
    // is.
    const Entry* runs = e.follows ? entryOf(commands_.value(e.follows)) : &e;
    const bool available = runs && static_cast<bool>(runs->handler);
    e.action->setVisible(e.shown);
    // A hidden action added to a visible widget would still take its
    // shortcut: hidden means disabled too.
    e.action->setEnabled(e.shown && available);
    // An available entry takes its own caption as tooltip, even while it is hidden.
    e.action->setToolTip(available ? e.action->text() : kNotOpen);
}

void TFrmMain::trigger(const Entry& e)
{
    // This is checked again, although hidden actions are also disabled, so a direct trigger()
    // cannot run a hidden entry.
    if (!e.shown) return;
    const Entry* runs = e.follows ? entryOf(commands_.value(e.follows)) : &e;
    if (runs && runs->handler) runReported(runs->handler);
}

QAction* TFrmMain::action(int code) const { return commands_.value(code); }

void TFrmMain::setCommandHandler(int code, std::function<void()> handler)
{
    // An unknown code is ignored without a message.
    Entry* e = entryOf(commands_.value(code));
    if (!e) return;
    e->handler = std::move(handler);
    updateEntry(*e);
    // Followers of this code are refreshed too, so giving 213 a handler enables nGGtype while
    // nGGtype is shown.
    for (Entry& other : entries_)
        if (other.follows == code) updateEntry(other);
}

bool TFrmMain::commandAvailable(int code) const
{
    const Entry* e = entryOf(commands_.value(code));
    // Availability ignores the shown flag; runCommand checks both.
    return e && e->handler;
}

void TFrmMain::setCommandShown(int code, bool shown)
{
    if (Entry* e = entryOf(commands_.value(code))) {
        e->shown = shown;
        updateEntry(*e);
    }
}

bool TFrmMain::commandShown(int code) const
{
    const Entry* e = entryOf(commands_.value(code));
    return e && e->shown;
}

bool TFrmMain::runCommand(int code)
{
    const Entry* e = entryOf(commands_.value(code));
    // Returns false, with no message, for an unknown, hidden or unavailable command.
    if (!e || !e->shown || !e->handler) return false;
    // A command that fails has run: it reported why in one message.
    runReported(e->handler);
    return true;
}

QAction* TFrmMain::approveAction() const { return tbSH; }
QAction* TFrmMain::changeApproveAction() const { return tbPZ; }

void TFrmMain::whenSignedIn(QObject* context, std::function<void()> listener)
{
    // Because a context object is given, Qt drops this connection when context is destroyed.
    connect(this, &TFrmMain::signedIn, context, std::move(listener));
}
QAction* TFrmMain::batchTypeAction() const { return nGGtype; }
QAction* TFrmMain::batchDeptAction() const { return nGGdept; }

void TFrmMain::setApproveHandler(std::function<void()> handler)
{
    // operator[] reaches the entry that buildCommands created for tbSH.
    Entry& e = entries_[tbSH];
    e.handler = std::move(handler);
    updateEntry(e);
}

void TFrmMain::setMenuItemHandler(const QString& name, std::function<void()> handler)
{
    QAction* a = findChild<QAction*>(name);
    if (!a) return;
    // The handler is not stored in entries_, so updateEntry never touches these items, and each
    // call adds one more connection.
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { runReported(handler); });
    a->setEnabled(true);
    a->setToolTip(a->text());
}

void TFrmMain::setChangeApproveHandler(std::function<void()> handler)
{
    Entry& e = entries_[tbPZ];
    e.handler = std::move(handler);
    updateEntry(e);
}

void TFrmMain::setApproveShown(bool shown)
{
    // Both approval buttons share this shown setter; their handlers are set separately.
    for (QAction* a : {tbSH, tbPZ}) {
        Entry& e = entries_[a];
        e.shown = shown;
        updateEntry(e);
    }
}

void TFrmMain::setBatchEntriesShown(bool shown)
{
    for (QAction* a : {nGGtype, nGGdept}) {
        Entry& e = entries_[a];
        e.shown = shown;
        updateEntry(e);
    }
}

// Any number other than the five hundreds gives nullptr, which setMenuHeadingShown ignores.
QMenu* TFrmMain::menuHeading(int hundred) const
{
    switch (hundred) {
    case 100: return ui->mi100;
    case 200: return ui->mi200;
    case 300: return ui->mi300;
    case 400: return ui->mi400;
    case 500: return ui->mi500;
    default: return nullptr;
    }
}

void TFrmMain::setMenuHeadingShown(int hundred, bool shown)
{
    // Hiding the menu's own action removes its heading from the menu bar.
    if (QMenu* menu = menuHeading(hundred)) menu->menuAction()->setVisible(shown);
}

QMenu* TFrmMain::gridMenu() const { return PopupMenu1; }
QToolBar* TFrmMain::mainToolBar() const { return ui->ToolBar1; }
QWidget* TFrmMain::contractArea() const { return ui->centralwidget; }

void TFrmMain::setNavigationPanel(QWidget* panel)
{
    navigationPanel_ = panel;
    // The panel follows miNavTree's current check state, so a toggle made before the panel existed
    // still takes effect.
    if (panel) panel->setVisible(findChild<QAction*>(QStringLiteral("miNavTree"))->isChecked());
}

void TFrmMain::SignedIn(const QString& enteredName)
{
    // The name as entered replaces the space-prefixed OperName that FormShow wrote.
    panels_[1]->setText(enteredName);
    emit signedIn();
}

void TFrmMain::miReLoginClick() { OperLogin(1, this); }

void TFrmMain::tbReLoginClick()
{
    // The refresh is requested after OperLogin returns, whatever its outcome.
    OperLogin(1, this);
    emit contractsRefreshRequested();
}

// --- life cycle ---

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show; shown_ limits FormShow to the first one.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmMain::buildContractArea()
{
    // The browser goes into the mainLayout of centralwidget. Its child named leftPanel becomes the
    // panel that miNavTree toggles.
    browser_ = new ContractBrowser(contractArea());
    browser_->setObjectName(QStringLiteral("ContractBrowser"));
    ui->mainLayout->addWidget(browser_);
    setNavigationPanel(browser_->findChild<QWidget*>(QStringLiteral("leftPanel")));
    connect(browser_, &ContractBrowser::navigationToggleRequested, this,
            [this] { findChild<QAction*>(QStringLiteral("miNavTree"))->trigger(); });
    QAbstractItemView* grid = browser_->mainGrid()->view();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { gridMenu()->popup(grid->viewport()->mapToGlobal(at)); });
    // Created last, because it is given the finished browser.
    contractCommands_ = new MainCommandHandlers(this, browser_);
}

void TFrmMain::FormShow()
{
    // Dates read "yyyy-MM-dd" everywhere: the empty-date tests compare such texts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    setWindowTitle(AppStateRecord::ProductTitle + AppStateRecord::VersionText);
    panels_[1]->setText(QLatin1Char(' ') + AppState().OperName);
    panels_[3]->setText(nowText());
    // 0 is the fallback when the setting is absent, and backupDue treats 0 as never.
    if (dmData) AppState().BackupMode = dmData->settings().readInt(QStringLiteral("config"), QStringLiteral("ibak"), 0);
    // Without a connection the browser's first load is skipped, but the clock still starts and
    // firstShown is still emitted.
    if (dmData && dmData->isConnected()) browser_->firstShow();
    Timer1->start();
    emit firstShown();
}

void TFrmMain::Timer1Timer() { panels_[3]->setText(nowText()); }

bool TFrmMain::backupDue(int mode, const QDate& today)
{
    // Mode 1 means every close, 2 only Mondays, 3 only the first of a month, and any other mode
    // never. For example, mode 2 on a Tuesday returns false.
    switch (mode) {
    case 1: return true;
    case 2: return today.dayOfWeek() == Qt::Monday;
    case 3: return today.day() == 1;
    default: return false;
    }
}

bool TFrmMain::FormCloseQuery()
{
    return ShowMess(QStringLiteral("真的要退出“") + AppStateRecord::ProductTitle + QStringLiteral("”软件吗？"),
                    MessQuestion)
           == 1;
}

void TFrmMain::FormClose()
{
    // The clock stops before closing() is emitted and before the backup question is asked.
    Timer1->stop();
    emit closing();
    // A backup runs only with a connection, when backupDue says it is due, and when ShowMess
    // returns 1.
    if (dmData && dmData->isConnected() && backupDue(AppState().BackupMode, Clock::today())
        && ShowMess(QStringLiteral("软件关闭，要备份当前数据吗？"), MessQuestion) == 1)
        dmData->BackupOnExit();
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // A declined confirmation ignores the event, so the window stays open and FormClose does not
    // run.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmMain::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes, through close() and so through the same confirmation; Esc with
    // modifiers goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
