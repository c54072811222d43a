// The full-text search on 100,000 contracts with 200,000 pages of generated
// Chinese text (a rare phrase on a few of them), the size the words and their
// index add to the database, and the main list's one-character search alone
// and while the background worker reads documents on the same database.
#include "BenchData.h"

#include "data/Schema.h"
#include "details/DemoPictures.h"
#include "fulltext/FullTextStore.h"
#include "fulltext/FullTextWorker.h"
#include "fulltext/TextPieces.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>

namespace {
constexpr int kContracts = 100000;
constexpr int kPages = 200000;
constexpr int kPageChars = 500;
// Planted on a few pages; none of its characters is in the generated words.
const QString kRarePhrase = QStringLiteral("潜艇螺旋桨");
constexpr int kRarePages = 7;

// Words of contract prose the pages are made of.
const QStringList& words()
{
    static const QStringList w = QStringLiteral(
        "甲方 乙方 合同 双方 约定 本合同 付款 金额 人民币 元整 交货 日期 地点 验收 标准 质量 保证 违约 责任 "
        "赔偿 损失 争议 解决 仲裁 法院 管辖 生效 签字 盖章 之日 有效期 一年 期满 续签 书面 通知 对方 "
        "不可抗力 事件 影响 履行 义务 免除 部分 全部 货物 运输 费用 承担 保险 发票 税率 增值税 开具 "
        "银行 账户 转账 支付 预付款 尾款 百分之 工作日 内 完成 安装 调试 培训 服务 维修 保修期 "
        "技术 资料 保密 信息 泄露 知识产权 归属 使用 许可 转让 变更 解除 终止 条款 附件 组成 部分 "
        "同等 法律 效力 未尽 事宜 协商 补充 协议 正本 副本 各执 份 采购 设备 材料 规格 型号 数量 单价 "
        "总价 包装 标识 检验 报告 合格 证明 退货 换货 延迟 每日 千分之 违约金 上限 不超过 总额")
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return w;
}

QString page(QRandomGenerator& rng)
{
    static const QString stops = QStringLiteral("，，，。；");
    QString text;
    while (text.size() < kPageChars) {
        const int n = 3 + int(rng.bounded(8));
        for (int i = 0; i < n; ++i) text += words()[int(rng.bounded(words().size()))];
        text += stops[int(rng.bounded(stops.size()))];
        // Lines as a PDF or OCR gives them.
        if (rng.bounded(4) == 0) text += QLatin1Char('\n');
    }
    return text;
}

qint64 databaseBytes(Connection& c)
{
    if (c.engine() == Connection::Engine::Server)
        return c.scalar(QStringLiteral("select pg_database_size(current_database())")).toLongLong();
    return c.scalar(QStringLiteral("pragma page_count")).toLongLong() * c.scalar(QStringLiteral("pragma page_size")).toLongLong();
}

// Bulk rows as StoreText writes them, in a few large transactions.
class Writer {
public:
    explicit Writer(Connection& c)
        : c_(c),
          text_(c.prepared(c.engine() == Connection::Engine::File
                               ? QStringLiteral("insert into t_FTtext(F_ID,F_cltID,F_source,F_recID,F_page,F_name,F_hash,"
                                                "F_text,F_failed,F_editDate) values (?,?,?,?,?,?,?,?,0,?)")
                               : QStringLiteral("insert into t_FTtext(F_ID,F_cltID,F_source,F_recID,F_page,F_name,F_hash,"
                                                "F_text,F_failed,F_editDate,F_tsv) values (?,?,?,?,?,?,?,?,0,?,"
                                                "to_tsvector('simple', ?))"))),
          index_(c.prepared(c.engine() == Connection::Engine::File
                                ? QStringLiteral("insert into t_FTindex(docid, F_pieces) values (?, ?)")
                                : QStringLiteral("select 1")))
    {
        next_ = c.scalar(QStringLiteral("select coalesce(max(F_ID), 0) from t_FTtext")).toLongLong() + 1;
    }
    void add(qint64 contract, int source, qint64 record, int pageNo, const QString& name, const QString& raw)
    {
        const QString text = FullText::NormalizeText(raw);
        const QString pieces = FullText::IndexPieces(text);
        const qint64 id = next_++;
        QVariantList v{id, contract, source, record, pageNo, name, QStringLiteral("bench"), text,
                       QStringLiteral("2026-03-09 10:00:00")};
        if (c_.engine() == Connection::Engine::Server) {
            v << pieces;
            text_.run(v);
        } else {
            text_.run(v);
            index_.run({id, pieces});
        }
    }

private:
    Connection& c_;
    Connection::Prepared text_, index_;
    qint64 next_ = 1;
};

// Stores every contract's own texts and 200,000 pages of attachments' words,
// and notes the bytes they added.
void fill(Connection& c)
{
    FullText::EnsureSchema(c);
    if (c.scalar(QStringLiteral("select count(*) from t_FTtext where F_hash = 'bench'")).toLongLong() == 0) {
        std::fprintf(stderr, "storing the words of %d contracts and %d pages ...\n", kContracts, kPages);
        const qint64 empty = databaseBytes(c);
        QRandomGenerator rng(20260309);
        const Dataset ids = c.query(QStringLiteral("select F_ID from Contract order by F_ID"));
        {
            auto tx = c.transaction(true);
            Writer w(c);
            for (int r = 0; r < ids.rowCount(); ++r) {
                const qint64 k = ids.integer(r, 0);
                const FullText::ContractDocument doc = FullText::ContractTexts(c, k);
                for (const auto& [p, text] : doc.pages) w.add(k, 0, k, p, QString(), text);
            }
            tx.commit();
        }
        // Two pages per attachment of every contract, the rare phrase on a few.
        const int chunk = 20000;
        for (int done = 0; done < kPages; done += chunk) {
            auto tx = c.transaction(true);
            Writer w(c);
            for (int i = done; i < done + chunk; ++i) {
                const qint64 k = ids.integer((i / 2) % ids.rowCount(), 0);
                QString text = page(rng);
                if (i % (kPages / kRarePages) == 1234) text.insert(text.size() / 2, kRarePhrase);
                w.add(k, 2, 1000000 + i / 2, 1 + i % 2, QStringLiteral("附件%1.pdf").arg(i / 2), text);
            }
            tx.commit();
            std::fprintf(stderr, "  %d pages\n", done + chunk);
        }
        if (c.engine() == Connection::Engine::File) {
            c.execScript(QStringLiteral("INSERT INTO t_FTindex(t_FTindex) VALUES('optimize')"));
        } else {
            // The keys were given here: the table's own sequence goes on after them.
            c.scalar(QStringLiteral("select setval(pg_get_serial_sequence('t_fttext', 'f_id'), "
                                    "(select max(F_ID) from t_FTtext))"));
            c.execScript(QStringLiteral("VACUUM ANALYZE t_FTtext"));
        }
        const qint64 after = databaseBytes(c);
        c.exec(QStringLiteral("delete from SysInfo where F_Code = 'bench-fulltext-bytes'"));
        c.exec(QStringLiteral("insert into SysInfo(F_Code, F_Name) values ('bench-fulltext-bytes', ?)"),
               {QString::number((after - empty) / (1024 * 1024))});
    }
}

struct Indexed {
    std::unique_ptr<Connection> c;
    qint64 addedBytes = 0;
};

// The demo database with the words stored and indexed, made once.
Indexed& indexed()
{
    static Indexed s;
    if (s.c) return s;
    if (BenchData::onServer()) {
        s.c = BenchData::open(kContracts);
    } else {
        // A copy of its own: the list benchmarks keep their demo database as it is.
        const QString demo = BenchData::demoFile(kContracts);
        const QString file = QFileInfo(demo).absoluteDir().filePath(QStringLiteral("fulltext1-%1.mdb").arg(kContracts));
        if (!QFileInfo::exists(file)) {
            QFile::remove(file + QStringLiteral(".part"));
            QFile::copy(demo, file + QStringLiteral(".part"));
            {
                auto c = Connection::open(file + QStringLiteral(".part"), Schema::databasePassword());
                Schema::addMissingIndexes(*c);
                fill(*c);
            }
            QFile::rename(file + QStringLiteral(".part"), file);
        }
        s.c = Connection::open(file, Schema::databasePassword());
    }
    Connection& c = *s.c;
    if (BenchData::onServer()) fill(c);
    s.addedBytes = c.scalar(QStringLiteral("select F_Name from SysInfo where F_Code = 'bench-fulltext-bytes'")).toLongLong()
                   * 1024 * 1024;
    return s;
}

int countHits(Connection& c, const QString& phrase)
{
    const SqlWithParams q = FullText::ContractIdsContaining(c.engine(), phrase);
    return c.query(q.sql, q.params).rowCount();
}

// The search the list runs for a typed phrase: the contracts whose words hold it.
void fulltextSearch(benchmark::State& state, const QString& phrase)
{
    Indexed& s = indexed();
    int hits = countHits(*s.c, phrase);  // untimed first touch
    for (auto _ : state) hits = countHits(*s.c, phrase);
    if (phrase == kRarePhrase && hits != kRarePages) state.SkipWithError("the rare phrase was not found exactly");
    state.counters["hits"] = hits;
    state.counters["indexMB"] = double(s.addedBytes) / (1024.0 * 1024.0);
    state.counters["pages"] = kPages;
}

// The main list's one-character search (the list benchmark's statement) on a
// database of its own, alone or while the worker reads its pending documents:
// every contract's own texts and scanned pages by OCR in the child reader.
enum class Extraction { None, ContractTexts, Scans };

void listSearch(benchmark::State& state, Extraction extraction)
{
    const bool indexing = extraction != Extraction::None;
    const QString dir = QDir(QFileInfo(BenchData::demoFile(kContracts)).absolutePath()).filePath(QStringLiteral("busy"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    std::unique_ptr<Connection> c;
    if (BenchData::onServer()) {
        c = BenchData::open(kContracts);
    } else {
        const QString file = QDir(dir).filePath(QStringLiteral("busy.mdb"));
        QFile::copy(BenchData::demoFile(kContracts), file);
        c = Connection::open(file, Schema::databasePassword());
        Schema::addMissingIndexes(*c);
    }
    FullText::EnsureSchema(*c);
    FillDemoPictures(*c, 7, 40);
    if (extraction == Extraction::Scans) {
        // The contracts' own texts are stored already: the worker reads scanned pages by OCR.
        auto tx = c->transaction(true);
        Writer w(*c);
        const Dataset ids = c->query(QStringLiteral("select F_ID from Contract order by F_ID"));
        for (int r = 0; r < ids.rowCount(); ++r) {
            const qint64 k = ids.integer(r, 0);
            const FullText::ContractDocument doc = FullText::ContractTexts(*c, k);
            if (doc.pages.isEmpty()) w.add(k, 0, k, 1, QString(), QString());
            for (const auto& [p, text] : doc.pages) w.add(k, 0, k, p, QString(), text);
        }
        tx.commit();
    }
    const QString sql = BenchData::listSql(true);
    benchmark::DoNotOptimize(c->query(sql, {BenchData::searchPattern()}).rowCount());
    std::unique_ptr<FullTextWorker> worker;
    std::atomic<int> stored = 0;
    std::atomic<int> read = 0, waiting = 0;
    if (indexing) {
        worker = std::make_unique<FullTextWorker>(*c);
        QObject::connect(worker.get(), &FullTextWorker::documentDone, [&] { ++stored; });
        QObject::connect(worker.get(), &FullTextWorker::progress, [&](int done, int total) { read = done; waiting = total; });
        worker->start();
        QThread::msleep(500);
    }
    int rows = 0;
    for (auto _ : state) rows = c->query(sql, {BenchData::searchPattern()}).rowCount();
    state.counters["rows"] = rows;
    state.counters["docsStored"] = stored.load();
    state.counters["docsRead"] = read.load();
    state.counters["docsWaiting"] = waiting.load();
    worker.reset();
    if (BenchData::onServer()) {
        // The server's demo database is shared: its words go again.
        c->exec(QStringLiteral("delete from t_FTtext where F_hash <> 'bench'"));
    }
}
}  // namespace

BENCHMARK_CAPTURE(fulltextSearch, rare, kRarePhrase)->Arg(kContracts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fulltextSearch, common, QStringLiteral("违约责任"))->Arg(kContracts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(fulltextSearch, oneCharacter, QStringLiteral("责"))->Arg(kContracts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(listSearch, alone, Extraction::None)->Arg(kContracts)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK_CAPTURE(listSearch, whileReadingContracts, Extraction::ContractTexts)
    ->Arg(kContracts)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK_CAPTURE(listSearch, whileReadingScans, Extraction::Scans)->Arg(kContracts)->Unit(benchmark::kMillisecond)->MinTime(5);

int main(int argc, char** argv) { return BenchData::runWithWindows(argc, argv); }
