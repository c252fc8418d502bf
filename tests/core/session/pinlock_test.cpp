/*
 * Checks how a locked register is opened by PIN or password, from the hash and the stored record
 * up to a whole attempt. PinRecords keeps a salted hash and a failure count per user in the local
 * store; PinUnlock picks the mode, checks the device's record first, asks the backend where there
 * is none, and unlocks the InactivityLock on success. PinFixture joins these parts with a scripted
 * backend and a fake clock, and starts out locked. Since a check can change or remove the stored
 * record, cases in a table get a fixture of their own.
 */
#include "core/secure/constanttime.h"
#include "core/session/inactivitylock.h"
#include "core/session/pinbackend.h"
#include "core/session/pinrecord.h"
#include "core/session/pinunlock.h"

#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include "sessionfakes.h"
#include "support.h"

#include <QCoroTimer>
#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using Core::PinLockMode;
using TestSupport::runTask;

namespace {

// The backend's PIN functions and password sign-in, scripted per function; records every call.
class FakePinBackend final : public Core::PinBackend
{
public:
    struct Call
    {
        QString name;
        Json params;
    };
    // Filled when a call starts, whereas finished counts it once its delay is over; while the two
    // differ, a call is still running.
    QList<Call> calls;
    QStringList passwords;
    int finished = 0;
    // By default the user has a PIN and defining one succeeds. A function without an entry answers
    // null.
    std::map<QString, Json> answers{{u"tengo_pin"_s, true}, {u"definir_pin"_s, nullptr}};
    // By function name; an entry here wins over the scripted answer.
    std::map<QString, std::exception_ptr> failures;
    // Applies to tengo_pin alone.
    std::chrono::milliseconds hasPinDelay{0}; // on `clock`
    // Must be set before a delay is used, since the sleep dereferences it; the fixture does so.
    const Core::Clock *clock = nullptr;
    std::exception_ptr passwordFailure;

    // Records the call, waits if told to, counts it as finished, then throws or answers. The
    // arguments are taken by value, so they live in the coroutine's frame across the wait.
    QCoro::Task<Json> callFunction(QString name, Json params) override
    {
        calls.append({name, params});
        if (name == u"tengo_pin"_s && hasPinDelay > 0ms)
            co_await TestSupport::sleepOn(*clock, hasPinDelay);
        // Counted before the throw, so a failing call also ends the wait in the fixture's
        // destructor.
        ++finished;
        if (const auto failure = failures.find(name); failure != failures.end())
            std::rethrow_exception(failure->second);
        co_return answers[name];
    }

    // Keeps the password even when the sign-in then fails, and adds nothing to calls.
    QCoro::Task<> signInAgain(QString password) override
    {
        passwords.append(password);
        if (passwordFailure)
            std::rethrow_exception(passwordFailure);
        co_return;
    }

    QStringList names() const
    {
        QStringList all;
        for (const Call &call : calls)
            all.append(call.name);
        return all;
    }
};

// The message "rechazado" is what the tests expect to find again behind the fixture's "traducido:
// " prefix.
std::exception_ptr backendRefusal()
{
    return std::make_exception_ptr(Core::BackendError(u"P0001"_s, u"rechazado"_s));
}

// A signed-in, locked register with a loaded store in a temporary folder.
struct PinFixture
{
    // Members are destroyed from the last to the first, so the store goes before its folder, and
    // the lock and the backend before the clock.
    QTemporaryDir dir;
    Core::LocalStore store{dir.filePath(u"store.json"_s)};
    TestSupport::FakeClock clock;
    Core::InactivityLock lock{clock};
    FakePinBackend backend;
    // The same user id as the one given to PinUnlock below, so a record stored here is the one an
    // attempt finds.
    Core::PinRecords records{store, u"u-1"_s};
    std::shared_ptr<Core::PinUnlock> pin;

    PinFixture()
    {
        backend.clock = &clock;
        runTask(store.load());
        // Enabling the lock and letting its default ten minutes pass leaves it locked, as the
        // tests expect at their start.
        lock.setEnabled(true);
        clock.advance(10min);
        // The translator only adds a prefix, which shows that an error text went through it. The
        // short limit for the PIN check runs on the fake clock, like the backend's delay.
        pin = Core::PinUnlock::create(
            backend, store, lock, u"u-1"_s,
            [](const std::exception &e) { return u"traducido: "_s + QString::fromUtf8(e.what()); },
            Core::PinUnlock::Limits{.hasPinCheck = 50ms});
    }
    // This body runs while the members still exist. A delayed call wakes on the fake clock, so a
    // test that sets a delay moves the clock past it before the fixture ends.
    ~PinFixture()
    {
        // A late answer finishes before the fake goes away.
        TestSupport::waitUntil([this] { return backend.finished == backend.calls.size(); });
    }

    Core::PinSubmitResult submit(PinLockMode mode, const QString &main, const QString &repeat = {})
    {
        return runTask(pin->submitPin(mode, main, repeat));
    }
    // Reads the store directly and not through PinRecords, so looking at the record cannot change
    // its failure count.
    std::optional<Json> storedRecord() const
    {
        const auto text = store.getText(u"pin:u-1"_s);
        return text ? Core::parseJson(*text) : std::nullopt;
    }
};

} // namespace

// Records written by earlier versions must keep verifying: rounds, length, UTF-8 and Base64 are
// fixed.
TEST(PinHash, MatchesTheKnownDerivation)
{
    // Sixteen bytes with the values 0 to 15: the salt is binary and starts with a zero byte, so it
    // must not be handled as a C string.
    QByteArray salt;
    for (char i = 0; i < 16; ++i)
        salt.append(i);
    EXPECT_EQ(Core::hashPin(u"1234"_s, salt), u"362gcf8kfmvsN3NtvtG6k6WK+JqggRdqGgJsrAOCI74="_s);
    // A PIN with characters outside ASCII fixes the encoding as well; digits alone would give the
    // same bytes in Latin-1 and UTF-8.
    EXPECT_EQ(Core::hashPin(u"ñ١2"_s, QByteArray("saltsaltsaltsalt")),
              u"DVnf23pgdpzkKfjs5k8eZxz3/6PQKto1VDy+b2y0SVk="_s);
    EXPECT_EQ(Core::pinRecordKey(u"u-9"_s), u"pin:u-9"_s);
}

// The difference may lie in the first byte, the last byte or the length. The pair with a zero byte
// inside is built with its explicit length, and a comparison that stopped at the zero would call
// it equal.
TEST(PinHash, ConstantTimeEqualsComparesWholeStrings)
{
    const struct
    {
        QByteArray a;
        QByteArray b;
        bool equal;
    } cases[] = {
        {"abcd", "abcd", true},
        {"", "", true},
        {"abcd", "xbcd", false},
        {"abcd", "abcx", false},
        {"abcd", "abc", false},
        {"abc", "abcd", false},
        {QByteArray("a\0b", 3), QByteArray("a\0c", 3), false},
        {QByteArray(32, '\xff'), QByteArray(32, '\xff'), true},
    };
    for (const auto &c : cases) {
        // Hexadecimal keeps zero and non-text bytes visible in the trace.
        SCOPED_TRACE(c.a.toHex().toStdString() + " vs " + c.b.toHex().toStdString());
        EXPECT_EQ(Core::constantTimeEquals(c.a, c.b), c.equal);
    }
}

TEST(PinRecord, RoundTripKeepsOnlyASaltedHash)
{
    PinFixture f;
    runTask(f.records.store(u"4321"_s));
    const std::optional<Json> record = f.storedRecord();
    ASSERT_TRUE(record && record->is_object());
    QStringList keys;
    for (const auto &item : record->items())
        keys.append(QString::fromStdString(item.key()));
    // The comparison includes the order, which is not alphabetical, so Json has to keep keys as
    // they were inserted.
    EXPECT_EQ(keys, (QStringList{u"sal"_s, u"h"_s, u"fallos"_s}));
    const QByteArray salt = QByteArray::fromBase64(Core::text(*record, "sal").toLatin1());
    EXPECT_EQ(salt.size(), 16);
    // Hashing the PIN with the salt read back gives the stored value, so the record alone is
    // enough to check a PIN later.
    EXPECT_EQ(Core::text(*record, "h"), Core::hashPin(u"4321"_s, salt));
    EXPECT_EQ((*record)["fallos"], 0);
    EXPECT_FALSE(f.store.getText(u"pin:u-1"_s)->contains(u"4321"_s));

    EXPECT_EQ(runTask(f.records.verify(u"4321"_s)), true);
    // A wrong PIN is not just answered with false: the raised count is written to the store.
    EXPECT_EQ(runTask(f.records.verify(u"4322"_s)), false);
    EXPECT_EQ((*f.storedRecord())["fallos"], 1);

    runTask(f.records.store(u"4321"_s)); // a fresh record: new salt, count back to 0
    EXPECT_NE(Core::text(*f.storedRecord(), "sal"), Core::text(*record, "sal"));
    EXPECT_EQ((*f.storedRecord())["fallos"], 0);

    Core::PinRecords otherUser(f.store, u"u-2"_s);
    // No value means that this user has no record here, which is different from false, a wrong
    // PIN.
    EXPECT_EQ(runTask(otherUser.verify(u"4321"_s)), std::nullopt);
}

// Only failures in a row count: four wrong ones leave the count at 4, a right one sets it to 0,
// and four more still keep the record. The fifth in a row removes it.
TEST(PinRecord, FifthConsecutiveWrongPinRemovesTheRecord)
{
    PinFixture f;
    runTask(f.records.store(u"2468"_s));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(runTask(f.records.verify(u"0000"_s)), false);
    EXPECT_EQ((*f.storedRecord())["fallos"], 4);
    EXPECT_EQ(runTask(f.records.verify(u"2468"_s)), true) << "a right PIN before the fifth failure";
    EXPECT_EQ((*f.storedRecord())["fallos"], 0);

    for (int i = 1; i <= 4; ++i)
        runTask(f.records.verify(u"0000"_s));
    EXPECT_TRUE(f.records.hasRecord());
    // The fifth failure still answers false; that the record is gone shows in hasRecord. From then
    // on even the right PIN gets no value, because there is nothing left to compare it with.
    EXPECT_EQ(runTask(f.records.verify(u"0000"_s)), false);
    EXPECT_FALSE(f.records.hasRecord());
    EXPECT_EQ(runTask(f.records.verify(u"2468"_s)), std::nullopt);
}

// A damaged record must neither crash the lock screen nor lock the user out: it is dropped and the
// backend decides.
TEST(PinRecord, UnreadableRecordIsDroppedAndReadsAsNone)
{
    // Not JSON, a salt that is not Base64, no salt, no hash, and JSON that is not an object.
    for (const char *stored :
         {"no es json", R"({"sal":"###","h":"AAAA","fallos":0})", R"({"h":"AAAA","fallos":0})",
          R"({"sal":"AAECAwQFBgcICQoLDA0ODw==","fallos":0})", R"([1,2])"}) {
        SCOPED_TRACE(stored);
        PinFixture f;
        // Written straight to the user's key, since PinRecords itself would only store a
        // well-formed record.
        runTask(f.store.setText(u"pin:u-1"_s, QString::fromUtf8(stored)));
        EXPECT_EQ(runTask(f.records.verify(u"1234"_s)), std::nullopt);
        EXPECT_FALSE(f.records.hasRecord());
    }
}

// A record on the device gives Pin whatever the backend says. Without one, a JSON true gives Pin
// and a JSON false Creating; a failure, a late answer or another type gives Password. Creating
// needs the plain false because it lets a new PIN be defined and unlocks with it, which an unclear
// answer must not allow.
TEST(PinUnlockOpening, ModeFromTheDeviceRecordAndTheBackend)
{
    const struct
    {
        const char *name;
        bool localRecord;
        Json answer;
        bool fails;
        std::chrono::milliseconds delay;
        PinLockMode mode;
    } cases[] = {
        {"record on the device", true, false, false, 0ms, PinLockMode::Pin},
        {"record on the device, backend slow", true, true, false, 300ms, PinLockMode::Pin},
        {"backend yes", false, true, false, 0ms, PinLockMode::Pin},
        {"backend no", false, false, false, 0ms, PinLockMode::Creating},
        {"backend fails", false, true, true, 0ms, PinLockMode::Password},
        {"backend answers no boolean", false, "true", false, 0ms, PinLockMode::Password},
        {"backend answers null", false, nullptr, false, 0ms, PinLockMode::Password},
        {"backend too slow", false, true, false, 300ms, PinLockMode::Password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinFixture f;
        if (c.localRecord)
            runTask(f.records.store(u"1234"_s));
        f.backend.answers[u"tengo_pin"_s] = c.answer;
        if (c.fails)
            f.backend.failures[u"tengo_pin"_s] =
                std::make_exception_ptr(Core::NetworkError(u"sin red"_s));
        f.backend.hasPinDelay = c.delay;
        auto checking = f.pin->checkPinConfigured();
        // Two timers have to be waiting, the fake's 300 ms sleep and the 50 ms limit. Advancing
        // before both are set would start the later one from the new time.
        if (c.delay > 0ms) {
            // The check's limit (50 ms) passes while the answer is still on its way.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return f.clock.pendingTimers() == 2; }));
            f.clock.advance(50ms);
        }
        EXPECT_EQ(runTask(std::move(checking)), c.mode);
        // Wakes the sleeping call, which the fixture's destructor waits for; without a delay this
        // moves nothing.
        f.clock.advance(c.delay); // the late answer comes
        EXPECT_EQ(f.backend.names(), QStringList{u"tengo_pin"_s})
            << "the backend is asked in every case";
        // A function without arguments still gets an object, not null.
        EXPECT_TRUE(f.backend.calls.first().params.is_object());
    }
}

// The length and digit rule comes before the comparison of the two entries, and only ASCII digits
// pass it. Blanks around either entry are dropped first, so " 123456 " and "123456" followed by a
// tab are the same PIN.
TEST(PinUnlockCreating, NewPinIsCheckedThenStoredInBothPlaces)
{
    const struct
    {
        const char *name;
        QString main;
        QString repeat;
        std::optional<QString> error;
    } cases[] = {
        {"three digits", u"123"_s, u"123"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"seven digits", u"1234567"_s, u"1234567"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"a letter", u"12a4"_s, u"12a4"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"non-ASCII digits", u"١٢٣٤"_s, u"١٢٣٤"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"empty", QString(), QString(), u"El PIN debe tener de 4 a 6 números."_s},
        {"different", u"1234"_s, u"1243"_s, u"Los PIN no coinciden."_s},
        {"four digits", u"1234"_s, u"1234"_s, std::nullopt},
        {"six digits with blanks", u" 123456 "_s, u"123456\t"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinFixture f;
        const Core::PinSubmitResult result = f.submit(PinLockMode::Creating, c.main, c.repeat);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.mode, PinLockMode::Creating);
        EXPECT_EQ(result.unlocked, !c.error);
        // The lock opens exactly when there is no error.
        EXPECT_EQ(f.lock.locked(), bool(c.error));
        if (c.error) {
            EXPECT_TRUE(f.backend.calls.isEmpty())
                << "nothing is sent for a PIN that breaks the rules";
            EXPECT_FALSE(f.records.hasRecord());
            continue;
        }
        const QString pin = c.main.trimmed();
        ASSERT_EQ(f.backend.names(), QStringList{u"definir_pin"_s});
        EXPECT_EQ(f.backend.calls.first().params, (Json{{"p_pin", pin.toStdString()}}));
        // The device's record holds the trimmed PIN too, the same text that was sent to the
        // backend.
        EXPECT_EQ(runTask(f.records.verify(pin)), true);
    }
}

// The backend has to accept the PIN before the device stores it. The other way round, a refusal
// would leave a record that opens this register with a PIN the backend does not know.
TEST(PinUnlockCreating, RefusedDefinitionStoresNothingAndStaysLocked)
{
    PinFixture f;
    f.backend.failures[u"definir_pin"_s] = backendRefusal();
    const auto result = f.submit(PinLockMode::Creating, u"1234"_s, u"1234"_s);
    EXPECT_FALSE(result.unlocked);
    EXPECT_EQ(result.error, u"traducido: rechazado"_s);
    EXPECT_EQ(result.mode, PinLockMode::Creating);
    EXPECT_FALSE(f.records.hasRecord());
    EXPECT_TRUE(f.lock.locked());
}

TEST(PinUnlockPin, DeviceRecordIsCheckedBeforeTheBackend)
{
    PinFixture f;
    runTask(f.records.store(u"2468"_s));
    for (int i = 1; i <= 4; ++i) {
        const auto wrong = f.submit(PinLockMode::Pin, u"1357"_s);
        EXPECT_EQ(wrong.error, u"PIN incorrecto."_s);
        EXPECT_EQ(wrong.mode, PinLockMode::Pin);
        EXPECT_TRUE(f.lock.locked());
    }
    // The fifth failure removes the record, so the mode changes to Password and the message no
    // longer speaks of a wrong PIN.
    const auto fifth = f.submit(PinLockMode::Pin, u"1357"_s);
    EXPECT_EQ(fifth.error, u"Demasiados intentos. Escribe tu contraseña."_s);
    EXPECT_EQ(fifth.mode, PinLockMode::Password);
    EXPECT_FALSE(f.records.hasRecord());
    EXPECT_TRUE(f.backend.calls.isEmpty())
        << "the device's answer is final while its record exists";

    // A second fixture, because the first one has lost its record.
    PinFixture g;
    runTask(g.records.store(u"2468"_s));
    const auto right = g.submit(PinLockMode::Pin, u"  2468 "_s);
    EXPECT_TRUE(right.unlocked);
    EXPECT_EQ(right.error, std::nullopt);
    EXPECT_FALSE(g.lock.locked());
    EXPECT_TRUE(g.lock.idleTimerRunning()) << "unlocking starts the idle count again";
}

// Only a JSON true in "ok" unlocks. "tiene_pin" set to false leads to the password, while a
// missing one leaves the mode at Pin. "restantes" appears in the message when it is a number, with
// 2.0 shown as 2; otherwise the message leaves the count out.
TEST(PinUnlockPin, BackendDecidesWithoutADeviceRecord)
{
    const struct
    {
        const char *name;
        const char *answer;
        bool unlocked;
        PinLockMode mode;
        std::optional<QString> error;
    } cases[] = {
        {"accepted", R"({"ok":true,"tiene_pin":true,"restantes":5})", true, PinLockMode::Pin,
         std::nullopt},
        {"no PIN left", R"({"ok":false,"tiene_pin":false,"restantes":0})", false,
         PinLockMode::Password, u"Demasiados intentos. Escribe tu contraseña."_s},
        {"wrong, three left", R"({"ok":false,"tiene_pin":true,"restantes":3})", false,
         PinLockMode::Pin, u"PIN incorrecto. Te quedan 3 intentos."_s},
        {"wrong, count as 2.0", R"({"ok":false,"tiene_pin":true,"restantes":2.0})", false,
         PinLockMode::Pin, u"PIN incorrecto. Te quedan 2 intentos."_s},
        {"wrong, no count", R"({"ok":false,"tiene_pin":true})", false, PinLockMode::Pin,
         u"PIN incorrecto."_s},
        {"wrong, null count", R"({"ok":false,"restantes":null})", false, PinLockMode::Pin,
         u"PIN incorrecto."_s},
        {"wrong, count as text", R"({"ok":false,"restantes":"3"})", false, PinLockMode::Pin,
         u"PIN incorrecto."_s},
        {"ok as text is not ok", R"({"ok":"true","tiene_pin":true,"restantes":4})", false,
         PinLockMode::Pin, u"PIN incorrecto. Te quedan 4 intentos."_s},
        {"not a map", R"(true)", false, PinLockMode::Pin, u"PIN incorrecto."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinFixture f;
        f.backend.answers[u"verificar_pin"_s] = Json::parse(c.answer);
        const auto result = f.submit(PinLockMode::Pin, u" 1234 "_s);
        EXPECT_EQ(result.unlocked, c.unlocked);
        EXPECT_EQ(result.mode, c.mode);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(f.lock.locked(), !c.unlocked);
        ASSERT_EQ(f.backend.names(), QStringList{u"verificar_pin"_s});
        // The blanks typed around the PIN are gone before it is sent.
        EXPECT_EQ(f.backend.calls.first().params, (Json{{"p_pin", "1234"}}));
        // An accepted PIN is kept on the device, so the next lock checks it there.
        EXPECT_EQ(f.records.hasRecord(), c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(runTask(f.records.verify(u"1234"_s)), true);
        }
    }
}

// Unlike a PIN, a password is not trimmed: blanks at its ends may belong to it, and dropping them
// would make a right password fail.
TEST(PinUnlockPassword, SignsInAgainWithTheTextAsTyped)
{
    PinFixture f;
    const auto result = f.submit(PinLockMode::Password, u" mi contraseña 1 "_s);
    EXPECT_TRUE(result.unlocked);
    EXPECT_EQ(f.backend.passwords, QStringList{u" mi contraseña 1 "_s});
    EXPECT_FALSE(f.lock.locked());
    EXPECT_FALSE(f.records.hasRecord()) << "a password unlock creates no PIN";
}

TEST(PinUnlockFailures, BecomeTheTranslatedSentenceAndNeverUnlock)
{
    const struct
    {
        const char *name;
        PinLockMode mode;
        // Scripts the failure on the case's own backend before the attempt starts.
        std::function<void(FakePinBackend &)> fail;
    } cases[] = {
        {"wrong password", PinLockMode::Password,
         [](FakePinBackend &b) {
             b.passwordFailure = std::make_exception_ptr(
                 Core::AuthError(u"rechazado"_s, 400, u"invalid_credentials"_s));
         }},
        {"PIN check refused", PinLockMode::Pin,
         [](FakePinBackend &b) { b.failures[u"verificar_pin"_s] = backendRefusal(); }},
        {"PIN check without network", PinLockMode::Pin,
         [](FakePinBackend &b) {
             b.failures[u"verificar_pin"_s] =
                 std::make_exception_ptr(Core::NetworkError(u"rechazado"_s));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinFixture f;
        c.fail(f.backend);
        const auto result = f.submit(c.mode, u"1234"_s);
        EXPECT_FALSE(result.unlocked);
        // A failure keeps the mode, so the same way of unlocking can be tried again.
        EXPECT_EQ(result.mode, c.mode);
        // All three exceptions carry the same message, so one expected sentence fits them whatever
        // their type.
        EXPECT_EQ(result.error, u"traducido: rechazado"_s);
        EXPECT_TRUE(f.lock.locked());
        // The mark of a running attempt has to be cleared on the way out through an exception as
        // well.
        EXPECT_FALSE(f.pin->busy());
    }
}

// The screen may close while a check runs; the attempt keeps what it needs and still ends.
TEST(PinUnlockLifetime, AttemptOutlivesTheDroppedHandle)
{
    PinFixture f;
    runTask(f.records.store(u"2468"_s));
    auto attempt = f.pin->submitPin(PinLockMode::Pin, u"2468"_s, QString());
    // Drops the fixture's handle after the attempt was created. The lock, the store and the
    // backend stay with the fixture; what the attempt has to keep alive is the PinUnlock object
    // itself.
    f.pin.reset();
    const auto result = runTask(std::move(attempt));
    EXPECT_TRUE(result.unlocked);
    // The result alone would not show it: the attempt must still reach the lock after the handle
    // is gone.
    EXPECT_FALSE(f.lock.locked());
}
