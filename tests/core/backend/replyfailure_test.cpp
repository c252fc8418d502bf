/*
 * Passes pairs of HTTP status and body straight to the functions that turn replies into failures,
 * with no server or event loop involved. The REST and storage functions return a variant whose
 * type says whether the backend refused or gave no usable answer, while the auth function returns
 * one error type with a flag for the same distinction. The REST and auth tests walk tables of
 * cases, and the storage test checks that the status in the body takes precedence over the HTTP
 * one.
 */
#include "core/backend/replyfailure.h"
#include "core/errors/failures.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Backend;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One reply and what it must become. With unreachable set, the fields after it are not compared.
// An empty expected text stands for a field that is null or missing in the body.
struct ReplyCase
{
    const char *name;
    int status;
    const char *body;
    bool unreachable; // NetworkError expected
    const char *code; // for BackendError
    const char *message;
    const char *details;
    const char *hint;
};

// Bodies as the REST interface and the proxies in front of it send them. "Unreachable" answers must
// come back as NetworkError: the offline queue and the cached loader stand in only for those.
TEST(RestFailureFromReply, ClassifiesRealBodies)
{
    // The raw strings use the js delimiter because some bodies contain a parenthesis followed by a
    // quote, as in f(p_a)", which would end a plain raw string. Two things make a reply
    // unreachable here: a 5xx status, whatever the body holds, or a code such as 08006 or 40001
    // even under a 4xx. So 400 with 57P01 is a NetworkError, while 400 with 22P02 stays a
    // BackendError.
    const ReplyCase cases[] = {
        {"exclusion violation", 400,
         R"js({"code":"23P01","message":"conflicting key value violates exclusion constraint \"citas_no_traslape\"","details":"Key (recurso_id, periodo)=(1, [...]) conflicts","hint":null})js",
         false, "23P01",
         "conflicting key value violates exclusion constraint \"citas_no_traslape\"",
         "Key (recurso_id, periodo)=(1, [...]) conflicts", ""},
        {"raised by a function", 400,
         R"js({"code":"P0001","message":"Saldo insuficiente","details":"faltan 10","hint":"recargar"})js",
         false, "P0001", "Saldo insuficiente", "faltan 10", "recargar"},
        {"missing function", 404,
         R"js({"code":"PGRST202","details":"Searched for the function public.f(p_a)","hint":"Perhaps you meant to call public.g","message":"Could not find the function public.f(p_a) in the schema cache"})js",
         false, "PGRST202", "Could not find the function public.f(p_a) in the schema cache",
         "Searched for the function public.f(p_a)", "Perhaps you meant to call public.g"},
        {"own code with status", 429,
         R"js({"code":"PT429","message":"Demasiados intentos","details":null,"hint":"espere 60 s"})js",
         false, "PT429", "Demasiados intentos", "", "espere 60 s"},
        {"ambiguous embed: details is a list", 300,
         R"js({"code":"PGRST201","details":[{"cardinality":"many-to-one"}],"hint":"Try changing","message":"Could not embed"})js",
         false, "PGRST201", "Could not embed", R"js([{"cardinality":"many-to-one"}])js",
         "Try changing"},
        {"gateway body without code", 401,
         R"js({"message":"No API key found in request","hint":"No `apikey` request header"})js",
         false, "", "No API key found in request", "", "No `apikey` request header"},
        {"empty body", 403, "", false, "", "El servidor respondió con el estado 403.", "", ""},
        {"non-JSON body", 404, "<html>Not Found</html>", false, "",
         "El servidor respondió con el estado 404: <html>Not Found</html>", "", ""},
        {"server error status", 500, R"js({"code":"XX000","message":"internal"})js", true, "", "",
         "", ""},
        {"proxy page 502", 502, "<html>Bad Gateway</html>", true, "", "", "", ""},
        {"empty 503", 503, "", true, "", "", "", ""},
        {"connection-class state in a 4xx", 400,
         R"js({"code":"08006","message":"connection failure"})js", true, "", "", "", ""},
        {"admin shutdown", 400, R"js({"code":"57P01","message":"terminating connection"})js", true,
         "", "", "", ""},
        {"too many connections", 400, R"js({"code":"53300","message":"too many clients"})js", true,
         "", "", "", ""},
        {"serialization failure", 409, R"js({"code":"40001","message":"could not serialize"})js",
         true, "", "", "", ""},
        {"deadlock", 409, R"js({"code":"40P01","message":"deadlock detected"})js", true, "", "", "",
         ""},
        {"schema cache not loaded", 503,
         R"js({"code":"PGRST002","message":"Could not query the database for the schema cache"})js",
         true, "", "", "", ""},
        {"pool timeout", 504,
         R"js({"code":"PGRST003","message":"Timed out acquiring connection"})js", true, "", "", "",
         ""},
        {"a 5-char state that only starts alike is final", 400,
         R"js({"code":"22P02","message":"invalid input syntax"})js", false, "22P02",
         "invalid input syntax", "", ""},
    };
    for (const auto &c : cases) {
        // Names the case in failure output, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const RestFailure failure = fromReply(c.status, QByteArray(c.body));
        // A NetworkError has no code or details to compare here, so the type alone decides and the
        // loop moves on.
        if (c.unreachable) {
            EXPECT_TRUE(std::holds_alternative<Core::NetworkError>(failure));
            continue;
        }
        // Must come before std::get, which throws on the wrong alternative. As an ASSERT it also
        // ends the test, so later cases do not run after a misclassification.
        ASSERT_TRUE(std::holds_alternative<Core::BackendError>(failure));
        const auto &e = std::get<Core::BackendError>(failure);
        // The expected texts are UTF-8 and some hold accented letters, hence fromUtf8.
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        // Details that are not text arrive as their JSON text: the list in the PGRST201 case is
        // expected as [{"cardinality":"many-to-one"}].
        EXPECT_EQ(e.details(), QString::fromUtf8(c.details));
        EXPECT_EQ(e.hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(e.httpStatus(), c.status);
    }
}

// Unlike ReplyCase, code and message are compared for unreachable replies too, because the same
// AuthError type carries them either way.
struct AuthCase
{
    const char *name;
    int status;
    const char *body;
    const char *code;
    const char *message;
    bool unreachable;
};

TEST(AuthFailureFromReply, ReadsEveryShapeOfTheAuthService)
{
    // The code comes from a textual "code", or from "error_code" when "code" is a number: the
    // legacy body with 422 and same_password gives same_password. The message may sit in
    // "message", "msg" or "error_description". The oauth body's "error" is not taken as a code, so
    // the code stays empty there. Without a JSON body the message is built from the status,
    // followed by the body text if there is any.
    const AuthCase cases[] = {
        {"current shape", 400,
         R"js({"code":"invalid_credentials","message":"Invalid login credentials"})js",
         "invalid_credentials", "Invalid login credentials", false},
        {"legacy shape", 422,
         R"js({"code":422,"error_code":"same_password","msg":"New password should be different from the old password."})js",
         "same_password", "New password should be different from the old password.", false},
        {"oauth shape", 400,
         R"js({"error":"invalid_request","error_description":"refresh_token required"})js", "",
         "refresh_token required", false},
        {"weak password", 422,
         R"js({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})js",
         "weak_password", "Password should be at least 6 characters.", false},
        {"service down", 503, "", "", "El servidor respondió con el estado 503.", true},
        {"internal error with body", 500, R"js({"code":"unexpected_failure","message":"boom"})js",
         "unexpected_failure", "boom", true},
        {"non-JSON refusal", 429, "Too Many Requests", "",
         "El servidor respondió con el estado 429: Too Many Requests", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::AuthError e = authFromReply(c.status, QByteArray(c.body));
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(e.httpStatus(), c.status);
        // A 5xx sets the flag even when the body has a code, as unexpected_failure with 500 shows;
        // a 429 does not.
        EXPECT_EQ(e.unreachable(), c.unreachable);
        // The general check callers use must agree with the error's own flag.
        EXPECT_EQ(Core::isNoAnswer(e), c.unreachable);
    }
}

// Storage renders most refusals with HTTP 400; the real status is in the body.
TEST(StorageFailureFromReply, UsesTheBodyStatusAndCode)
{
    // The body gives its status as text: "404" inside an HTTP 400 must come out as the number 404.
    const RestFailure missing = storageFromReply(
        400,
        R"js({"statusCode":"404","code":"NoSuchKey","error":"not_found","message":"Object not found"})js");
    ASSERT_TRUE(std::holds_alternative<Core::BackendError>(missing));
    EXPECT_EQ(std::get<Core::BackendError>(missing).code(), u"NoSuchKey"_s);
    EXPECT_EQ(std::get<Core::BackendError>(missing).httpStatus(), 404);
    // The body's status also decides the type: 503 inside a 400 counts as no answer, although the
    // HTTP status alone would be a refusal.
    EXPECT_TRUE(std::holds_alternative<Core::NetworkError>(
        storageFromReply(400, R"js({"statusCode":"503","message":"x"})js")));
    // With no JSON to read, the HTTP status is what remains, and 502 is no answer.
    EXPECT_TRUE(std::holds_alternative<Core::NetworkError>(storageFromReply(502, "bad gateway")));
}

} // namespace
