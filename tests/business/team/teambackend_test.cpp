/*
 * Covers the team's role names and the request that creates an account. The role part is a set of
 * pure lookups between stored keys and the labels shown. The account part sends calls through a
 * real backend client to a scripted server, which hands out queued replies and records what it was
 * sent, so both the message shown and the request body can be checked.
 */
#include "business/team/teambackend.h"
#include "business/team/teamroles.h"

#include "core/errors/failures.h"

#include "clientfixture.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

TEST(TeamRoles, LabelsAndTheRolesEachFormOffers)
{
    EXPECT_EQ(Business::roleKeys(),
              (QStringList{u"admin"_s, u"gerente"_s, u"cajero"_s, u"proveedor_servicio"_s}));
    struct Case
    {
        const char *key, *label;
    };
    // A key with no label is shown as it is, so an unknown role stays visible.
    for (const Case &c :
         {Case{"admin", "Correo maestro"}, Case{"gerente", "Gerente"}, Case{"cajero", "Caja"},
          Case{"proveedor_servicio", "Proveedor de servicio"}, Case{"otro", "otro"}})
        EXPECT_EQ(Business::roleLabel(QString::fromUtf8(c.key)), QString::fromUtf8(c.label));
    // A new account is never a master account; its label sends its key.
    const QList<std::pair<QString, QString>> created{
        {u"Gerente"_s, u"gerente"_s},
        {u"Caja"_s, u"cajero"_s},
        {u"Proveedor de servicio"_s, u"proveedor_servicio"_s}};
    EXPECT_EQ(Business::createAccountRoles(), created);
    EXPECT_EQ(Business::createdAccountRole(u"Caja"_s), u"cajero"_s);
    EXPECT_EQ(Business::createdAccountRole(u"Proveedor de servicio"_s), u"proveedor_servicio"_s);
    // A label the form doesn't offer falls back to "cajero", so asking for the master label can't
    // produce a master account.
    EXPECT_EQ(Business::createdAccountRole(u"Correo maestro"_s), u"cajero"_s);
}

// A refusal of the account creation shows the backend's own sentence, or a general one.
TEST(TeamBackend, AccountCreationRefusalsBecomeTheirSentence)
{
    BackendTests::ClientFixture fixture;
    Business::TeamBackend team(*fixture.backend, u"t1"_s);
    struct Case
    {
        ScriptedReply reply;
        const char *message;
    };
    // The sentence is taken from the "error" field. A body with another field, or one that is a
    // bare JSON string and not an object, gives the general message.
    const Case cases[] = {
        {ScriptedReply::json(
             409, R"({"error":"Ese correo ya tiene cuenta; usa «Autorizar existente»."})"),
         "Ese correo ya tiene cuenta; usa «Autorizar existente»."},
        {ScriptedReply::json(403, R"({"message":"sin error"})"), "No se pudo crear el correo"},
        {ScriptedReply::json(400, R"("texto")"), "No se pudo crear el correo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The reply has to be queued before the call that will consume it.
        fixture.server.enqueue(c.reply);
        try {
            runTask(team.createAccount(u"caja@x.com"_s, u"Caja123456"_s, u"cajero"_s));
            // Reached if the call returns normally; without it a refusal that was swallowed would
            // pass unnoticed.
            ADD_FAILURE() << "no refusal";
        } catch (const Core::PlainMessage &refusal) {
            EXPECT_STREQ(refusal.what(), c.message);
        }
    }
    // The refused calls all sent the same data, so the last request stands for them; its tenant is
    // the one given to the constructor.
    EXPECT_EQ(fixture.server.requests().back().path, "/functions/v1/usuarios");
    EXPECT_EQ(Json::parse(fixture.server.requests().back().body), (Json{{"tenant_id", "t1"},
                                                                        {"correo", "caja@x.com"},
                                                                        {"password", "Caja123456"},
                                                                        {"rol", "cajero"}}));
}

} // namespace
