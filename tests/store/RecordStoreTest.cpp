// Commissioning records: filters, "already done", two benches writing at once into one
// database, and rows kept in the spool while the server is away and sent when it returns.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "base/TextEncoding.h"
#include "base/TimeStamp.h"
#include "data/TempDir.h"
#include "store/RecordChain.h"
#include "store/RecordStore.h"
#include "support/PgCluster.h"

namespace lum::store {
namespace {

CommissioningRecord Attempt(uint32_t serial, Outcome result, const std::string& bench = "bench-a",
                            const std::string& time = UtcStamp()) {
  CommissioningRecord r;
  r.attemptId = NewAttemptId();
  r.timeUtc = time;
  r.bench = bench;
  r.operatorName = "ana";
  r.port = "COM3";
  r.job = "street-2026";
  r.configHash = "hash-1";
  r.model = "LS-2420D";
  r.serialNumber = serial;
  r.firmwareVersion = 123;
  r.firmwareBuild = 7;
  r.batchCode = 0x0C0B07E9;
  r.productCode = 0x00123450;
  r.before = Blob(1760, 0x11);
  r.after = Blob(1760, 0x22);
  r.result = result;
  r.reason = result == Outcome::Failed ? "BattOVP: wrote 14400, read 14401" : "";
  r.durationMs = 4200;
  return r;
}

// Every row each bench wrote is there exactly once.
void ExpectEachOnce(const std::vector<CommissioningRecord>& stored, const std::vector<std::string>& sent) {
  std::multiset<std::string> ids;
  for (const CommissioningRecord& r : stored) ids.insert(r.attemptId);
  EXPECT_EQ(ids.size(), sent.size());
  for (const std::string& id : sent) EXPECT_EQ(ids.count(id), 1u) << id;
}

// Two benches, each with its own connection, add rows at the same time.
std::vector<std::string> TwoBenchesAtOnce(const std::string& target, const std::string& spoolA,
                                          const std::string& spoolB, int rowsEach) {
  std::vector<std::string> ids[2];
  std::vector<std::thread> benches;
  for (int b = 0; b < 2; ++b)
    benches.emplace_back([&, b] {
      RecordStore store(target, b == 0 ? spoolA : spoolB);
      for (int i = 0; i < rowsEach; ++i) {
        const CommissioningRecord r =
            Attempt(static_cast<uint32_t>(b * 1000 + i), Outcome::Done, "bench-" + std::to_string(b));
        store.Add(r);
        ids[b].push_back(r.attemptId);
      }
      EXPECT_EQ(store.SpooledCount(), 0u);
    });
  for (std::thread& t : benches) t.join();
  ids[0].insert(ids[0].end(), ids[1].begin(), ids[1].end());
  return ids[0];
}

class SqliteRecordsTest : public TempDir {};
class PostgresRecordsTest : public TempDir {};

TEST_F(SqliteRecordsTest, RowsComeBackWholeAndFiltered) {
  RecordStore store(Path("commissioning.db"), Path("spool.db"));
  const CommissioningRecord early = Attempt(1, Outcome::Done, "bench-a", "2026-01-01T08:00:00.000Z");
  CommissioningRecord failed = Attempt(2, Outcome::Failed, "bench-a", "2026-01-02T08:00:00.000Z");
  CommissioningRecord other = Attempt(3, Outcome::Done, "bench-b", "2026-01-03T08:00:00.000Z");
  other.job = "other-job";
  for (const auto& r : {early, failed, other}) store.Add(r);

  const auto all = store.Records();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], early) << "every field, the blocks included, comes back as stored";
  EXPECT_EQ(store.Records({.job = "other-job"}).size(), 1u);
  EXPECT_EQ(store.Records({.sinceUtc = "2026-01-02T00:00:00Z"}).size(), 2u);
  const auto failures = store.Records({.result = Outcome::Failed});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason, failed.reason);
  EXPECT_EQ(store.Records({.job = "street-2026", .result = Outcome::Done}).size(), 1u);

  // Only a "done" row of the same unit, job and configuration counts.
  EXPECT_TRUE(store.AlreadyDone(1, "street-2026", "hash-1"));
  EXPECT_FALSE(store.AlreadyDone(1, "street-2026", "hash-2"));
  EXPECT_FALSE(store.AlreadyDone(1, "other-job", "hash-1"));
  EXPECT_FALSE(store.AlreadyDone(2, "street-2026", "hash-1")) << "a failed attempt is not done";

  // A row sent twice (a retry after a lost answer) is stored once.
  store.Add(early);
  EXPECT_EQ(store.Records().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(Path("spool.db"))) << "a local file needs no spool";
}

TEST_F(SqliteRecordsTest, TwoBenchesWritingAtOnceLoseAndDuplicateNothing) {
  const auto sent = TwoBenchesAtOnce(Path("shared.db"), Path("a.db"), Path("b.db"), 60);
  RecordStore reader(Path("shared.db"), Path("r.db"));
  ExpectEachOnce(reader.Records(), sent);
}

TEST_F(PostgresRecordsTest, TwoBenchesWritingAtOnceLoseAndDuplicateNothing) {
  const std::string url = PgCluster::Shared().NewDatabase();
  const auto sent = TwoBenchesAtOnce(url, Path("a.db"), Path("b.db"), 100);
  RecordStore reader(url, Path("r.db"));
  ExpectEachOnce(reader.Records(), sent);
  EXPECT_FALSE(VerifyChain(*OpenDatabase(url)).firstBreak.has_value()) << "one chain, whoever wrote";
}

TEST_F(PostgresRecordsTest, RowsWrittenWhileTheServerIsAwayArriveWhenItReturns) {
  PgCluster cluster;
  const std::string url = cluster.NewDatabase();
  const std::string spool = Path("spool.db");
  std::vector<std::string> sent;
  auto add = [&](RecordStore& store, uint32_t serial) {
    const CommissioningRecord r = Attempt(serial, Outcome::Done);
    store.Add(r);
    sent.push_back(r.attemptId);
  };
  {
    RecordStore store(url, spool, RecordStore::Use::Bench, std::chrono::milliseconds(0));
    add(store, 1);
    add(store, 2);
    EXPECT_TRUE(store.Online());

    cluster.Stop();
    add(store, 3);
    add(store, 4);
    EXPECT_FALSE(store.Online());
    EXPECT_EQ(store.SpooledCount(), 2u);
    EXPECT_TRUE(store.AlreadyDone(3, "street-2026", "hash-1")) << "the spool counts while the server is away";
    EXPECT_EQ(store.Records().size(), 2u) << "the spooled rows are listed";

    cluster.Start();
    add(store, 5);  // the next row sends the waiting ones first
    EXPECT_EQ(store.SpooledCount(), 0u);
    EXPECT_TRUE(store.Online());

    cluster.Stop();
    add(store, 6);  // left in the spool when this run ends
  }
  cluster.Start();
  RecordStore nextRun(url, spool, RecordStore::Use::Bench, std::chrono::milliseconds(0));
  EXPECT_EQ(nextRun.SpooledCount(), 0u) << "an earlier run's spool is sent on start";
  const auto stored = SelectRecords({*OpenDatabase(url)});
  ExpectEachOnce(stored, sent);
  for (size_t i = 1; i < stored.size(); ++i)
    EXPECT_LE(stored[i - 1].serialNumber, stored[i].serialNumber) << "spooled rows keep their order";
}

// A unit's model text in GBK with bytes no encoding decodes, and a reason quoting such bytes:
// every backend keeps the bytes and a text it can hold.
void ExpectControllerTextsKept(const std::string& target, const std::string& spool) {
  const std::string sent =
      "LS\xFF\xFE\x80"
      "bad";
  CommissioningRecord r = Attempt(9, Outcome::Refused);
  r.model = DecodeText(sent, TextEncoding::Gbk);
  r.modelBytes.assign(sent.begin(), sent.end());
  r.reason = "model \"" + sent + "\" is not in the job";
  RecordStore store(target, spool);
  store.Add(r);
  EXPECT_EQ(store.SpooledCount(), 0u) << store.ServerProblem();
  const auto stored = store.Records();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].modelBytes, r.modelBytes);
  EXPECT_EQ(stored[0].model, r.model);
  EXPECT_EQ(DecodeText(stored[0].reason, TextEncoding::Utf8), stored[0].reason) << "valid UTF-8";
  EXPECT_TRUE(stored[0].reason.starts_with("model \"LS")) << stored[0].reason;
}

TEST_F(SqliteRecordsTest, ControllerTextsAreKeptWhole) {
  ExpectControllerTextsKept(Path("commissioning.db"), Path("spool.db"));
}

TEST_F(PostgresRecordsTest, ControllerTextsAreKeptWhole) {
  ExpectControllerTextsKept(PgCluster::Shared().NewDatabase(), Path("spool.db"));
}

TEST_F(PostgresRecordsTest, ASpoolBelongsToItsServer) {
  PgCluster& cluster = PgCluster::Shared();
  const std::string urlB = cluster.NewDatabase();
  const std::string nameA = PgCluster::DatabaseOf(cluster.NewDatabase());
  // Server A is reached through a folder that does not exist yet: it is away until it does.
  const std::string socketDir = urlB.substr(urlB.find("host=") + 5, urlB.find("&port") - urlB.find("host=") - 5);
  const std::string urlA = "postgresql://lum:secret@/" + nameA + "?host=" + Path("a-socket") + "&port=5432";
  const std::string spool = Path("spool.db");
  const CommissioningRecord a1 = Attempt(1, Outcome::Done), a2 = Attempt(2, Outcome::Failed);
  {
    RecordStore benchA(urlA, spool, RecordStore::Use::Bench, std::chrono::milliseconds(0));
    benchA.Add(a1);
    benchA.Add(a2);
    EXPECT_EQ(benchA.SpooledCount(), 2u);
    EXPECT_FALSE(benchA.ServerProblem().empty());
  }
  const Rows targets = OpenDatabase(spool)->Query("SELECT DISTINCT spool_target FROM commissioning");
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0][0], Value("postgresql://lum@/" + nameA + "?host=" + Path("a-socket") + "&port=5432"))
      << "each row names its server, without the password";

  // Another server used next in the folder gets its own rows only.
  RecordStore benchB(urlB, spool, RecordStore::Use::Bench, std::chrono::milliseconds(0));
  EXPECT_EQ(benchB.SpooledCount(), 0u);
  const CommissioningRecord b1 = Attempt(3, Outcome::Done);
  benchB.Add(b1);
  ASSERT_EQ(SelectRecords({*OpenDatabase(urlB)}).size(), 1u);
  EXPECT_EQ(SelectRecords({*OpenDatabase(urlB)})[0].attemptId, b1.attemptId);

  // Server A is back: a reader lists its spooled rows as spooled and sends nothing.
  std::filesystem::create_directory_symlink(socketDir, Path("a-socket"));
  {
    RecordStore readerA(urlA, spool, RecordStore::Use::Reader, std::chrono::milliseconds(0));
    std::vector<bool> spooled;
    const auto listing =
        readerA.List({}, [&](const CommissioningRecord&, bool waiting) { spooled.push_back(waiting); });
    EXPECT_TRUE(listing.serverReached);
    EXPECT_EQ(listing.stored, 0u);
    EXPECT_EQ(listing.spooled, 2u);
    EXPECT_EQ(spooled, (std::vector<bool>{true, true}));
  }
  EXPECT_TRUE(SelectRecords({*OpenDatabase(cluster.Url(nameA))}).empty()) << "a reader never delivers";

  // The next bench on server A delivers them there.
  RecordStore benchA(urlA, spool, RecordStore::Use::Bench, std::chrono::milliseconds(0));
  EXPECT_EQ(benchA.SpooledCount(), 0u);
  ExpectEachOnce(SelectRecords({*OpenDatabase(cluster.Url(nameA))}), {a1.attemptId, a2.attemptId});
  EXPECT_EQ(SelectRecords({*OpenDatabase(urlB)}).size(), 1u);
}

TEST(SpoolTarget, KeepsTheServerWithoutItsPassword) {
  EXPECT_EQ(SpoolTargetOf("postgresql://bench:s3cr%40t@db.example:5433/records?sslmode=require&password=x"),
            "postgresql://bench@db.example:5433/records?sslmode=require");
  EXPECT_EQ(SpoolTargetOf("postgres://bench@/records?password=x&host=/run/pg"),
            "postgres://bench@/records?host=/run/pg");
  EXPECT_EQ(SpoolTargetOf("postgresql://db.example/records"), "postgresql://db.example/records");
}

TEST_F(PostgresRecordsTest, AWrongRoleDatabaseOrPasswordIsRefusedAtStart) {
  PgCluster& cluster = PgCluster::Shared();
  const std::string name = PgCluster::DatabaseOf(cluster.NewDatabase());
  cluster.Sql(name, "CREATE ROLE guarded LOGIN PASSWORD 'right'; GRANT CREATE ON SCHEMA public TO guarded");
  cluster.RequirePassword("guarded");
  const struct {
    std::string url, says;
  } wrong[] = {{cluster.UrlAs(name, "nobody_here"), "nobody_here"},
               {cluster.UrlAs("no_such_database", "lum"), "no_such_database"},
               {cluster.UrlAs(name, "guarded", "wrong"), "password"}};
  for (const auto& [url, says] : wrong) {
    try {
      RecordStore store(url, Path("spool.db"));
      ADD_FAILURE() << url << " was taken for a server that is away";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.Kind(), Failure::LoginRefused) << e.what();
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("spool.db"))) << "nothing was spooled";
  RecordStore right(cluster.UrlAs(name, "guarded", "right"), Path("spool.db"));
  EXPECT_TRUE(right.Online());
}

TEST_F(PostgresRecordsTest, AServerThatStopsAnsweringMakesRowsSpoolInsteadOfFreezing) {
  PgCluster cluster;
  const std::string url = cluster.NewDatabase();
  // Short waits, so that the test does not sit through the product's: what matters is that they
  // end.
  DatabaseTimeouts quick;
  quick.connect = std::chrono::seconds(2);
  quick.answer = std::chrono::milliseconds(300);
  RecordStore store(url, Path("spool.db"), RecordStore::Use::Bench, std::chrono::milliseconds(0), quick);
  const CommissioningRecord before = Attempt(1, Outcome::Done), during = Attempt(2, Outcome::Done);
  store.Add(before);
  EXPECT_EQ(store.SpooledCount(), 0u);

  cluster.Suspend();
  store.Add(during);  // returns: the answer is waited for as long as the answer
                      // timeout only
  EXPECT_EQ(store.SpooledCount(), 1u);
  EXPECT_NE(store.ServerProblem().find("no answer within 0.3 s"), std::string::npos) << store.ServerProblem();
  RecordStore late(url, Path("late-spool.db"), RecordStore::Use::Bench, std::chrono::milliseconds(0), quick);
  EXPECT_FALSE(late.ServerProblem().empty()) << "connecting gives up too";

  cluster.Resume();
  EXPECT_TRUE(store.Flush());
  ExpectEachOnce(SelectRecords({*OpenDatabase(url)}), {before.attemptId, during.attemptId});
}

TEST_F(PostgresRecordsTest, ServerAwayAtStartIsNotAnError) {
  RecordStore store("postgresql://lum@/none?host=" + Path("no-socket") + "&port=5432", Path("spool.db"),
                    RecordStore::Use::Bench, std::chrono::milliseconds(0));
  store.Add(Attempt(1, Outcome::Refused));
  EXPECT_FALSE(store.Online());
  EXPECT_EQ(store.SpooledCount(), 1u);
  EXPECT_FALSE(store.Flush());
}

}  // namespace
}  // namespace lum::store
