/*
 * Tests how a device gets its register when a business is opened. With no active register the
 * choice fails with a fixed sentence, a single one is taken silently, and several are offered
 * through a chooser callback whose index decides the session's branch and register.
 * ScriptedChooser plays that callback and counts how often it was asked, which tells a silent
 * choice from an offered one. The remaining tests fix the option labels, the cache key and the
 * independence of two sessions.
 */
#include "core/session/registerchoice.h"

#include "core/errors/failures.h"

#include "sessionfakes.h"
#include "support.h"

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;

namespace {

// Stands in for the register picker dialog: records what it was asked and gives a scripted answer.
struct ScriptedChooser
{
    // A zero-based position in the offered options, or nothing when the user dismisses the dialog.
    // It is not checked against the list, so a test can also answer out of range.
    std::optional<int> answer;
    int asked = 0;
    QString title;
    QStringList options;

    // The returned function points back to this object, so the chooser must outlive it.
    Core::RegisterChooser function()
    {
        return [this](QString t, QStringList o) -> QCoro::Task<std::optional<int>> {
            ++asked;
            title = std::move(t);
            options = std::move(o);
            co_return answer;
        };
    }
};

// The second register has no branch details, only a branch id: its label ends after the separator,
// yet the session still gets s-2.
const char *const TwoRegisters = R"([
  {"id":"c-1","nombre":"Caja 1","sucursal_id":"s-1","sucursales":{"nombre":"Centro"}},
  {"id":"c-2","nombre":"Caja 2","sucursal_id":"s-2","sucursales":null}])";

} // namespace

TEST(RegisterChoice, NoActiveRegisterFailsWithItsSentence)
{
    // A register with "activo" false does not count. The registers in the other tests lack that
    // field and do count, so a missing value means active.
    for (const char *registers :
         {"[]", "null", R"([{"id":"c-1","nombre":"Vieja","sucursal_id":"s","activo":false}])"}) {
        SCOPED_TRACE(registers);
        ScriptedChooser chooser;
        try {
            runTask(Core::chooseRegister(SessionTests::businessRow("cajero"),
                                         Json::parse(registers), chooser.function()));
            // Reached only when no exception was thrown; without it, a choice that wrongly
            // succeeded would pass unnoticed.
            ADD_FAILURE() << "expected a failure";
        } catch (const Core::PlainMessage &failure) {
            EXPECT_EQ(failure.text(), u"El negocio no tiene cajas activas."_s);
        }
        EXPECT_EQ(chooser.asked, 0);
    }
}

TEST(RegisterChoice, OnlyRegisterIsTakenWithoutAsking)
{
    ScriptedChooser chooser;
    const auto session = runTask(Core::chooseRegister(
        SessionTests::businessRow("cajero"),
        Json::parse(
            R"([{"id":"c-7","nombre":"Caja","sucursal_id":"s-3","sucursales":{"nombre":"Norte"}}])"),
        chooser.function()));
    ASSERT_TRUE(session);
    EXPECT_EQ(chooser.asked, 0);
    EXPECT_EQ(session->branchId(), u"s-3"_s);
    EXPECT_EQ(session->registerId(), u"c-7"_s);
    // The register list holds no tenant id; this one comes from the business row.
    EXPECT_EQ(Core::tenantId(*session), u"t-1"_s);
}

TEST(RegisterChoice, SeveralRegistersAreOfferedInOrder)
{
    // With two options, answer 2 is one past the end and must end like a dismissal, without a
    // session.
    const struct
    {
        const char *name;
        std::optional<int> answer;
        const char *branch; // nullptr: no session
        const char *registerId;
    } cases[] = {
        {"first", 0, "s-1", "c-1"},
        {"second", 1, "s-2", "c-2"},
        {"dismissed", std::nullopt, nullptr, nullptr},
        {"out of range", 2, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChooser chooser;
        chooser.answer = c.answer;
        const auto session = runTask(Core::chooseRegister(
            SessionTests::businessRow("gerente"), Json::parse(TwoRegisters), chooser.function()));
        EXPECT_EQ(chooser.asked, 1);
        EXPECT_EQ(chooser.title, u"¿Qué caja es este equipo?"_s);
        EXPECT_EQ(chooser.options, (QStringList{u"Caja 1 · Centro"_s, u"Caja 2 · "_s}));
        if (!c.branch) {
            EXPECT_FALSE(session);
            continue;
        }
        ASSERT_TRUE(session);
        EXPECT_EQ(session->branchId(), QString::fromUtf8(c.branch));
        EXPECT_EQ(session->registerId(), QString::fromUtf8(c.registerId));
    }
}

// A missing branch and a branch without a name both leave the name empty and keep the separator.
TEST(RegisterChoice, OptionLabelsAndCacheKey)
{
    EXPECT_EQ(Core::registerOptionLabel(Json::parse(R"({"nombre":"Caja 1"})")), u"Caja 1 · "_s);
    EXPECT_EQ(Core::registerOptionLabel(Json::parse(R"({"nombre":"Caja 1","sucursales":{}})")),
              u"Caja 1 · "_s);
    EXPECT_EQ(Core::registerOptionLabel(
                  Json::parse(R"({"nombre":"Caja 1","sucursales":{"nombre":"Sur"}})")),
              u"Caja 1 · Sur"_s);
    EXPECT_EQ(Core::registersCacheKey(u"t-5"_s), u"cajas:t-5"_s);
}

// Each opening builds its own record: a change of the first business's document stays with it.
TEST(RegisterChoice, EachOpeningGetsItsOwnSession)
{
    // Both openings share one register list with a single entry, so neither needs an answer from
    // the chooser.
    ScriptedChooser chooser;
    const Json registers = Json::parse(R"([{"id":"c","nombre":"Caja","sucursal_id":"s"}])");
    const auto first = runTask(
        Core::chooseRegister(SessionTests::businessRow("admin"), registers, chooser.function()));
    const auto second = runTask(
        Core::chooseRegister(SessionTests::businessRow("admin"), registers, chooser.function()));
    // Only the first session gets the new configuration; if the two shared a document, the module
    // would turn on in the second as well.
    first->replaceConfiguration(Json::parse(R"({"modulos":{"agenda":true}})"));
    EXPECT_TRUE(Core::isModuleOn(*first, "agenda"));
    EXPECT_FALSE(Core::isModuleOn(*second, "agenda"));
}
