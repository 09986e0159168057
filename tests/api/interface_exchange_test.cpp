#include "apitestsupport.h"
#include "support/qtprinting.h"

#include "contract/paymentprocessingrequest.h"
#include "support/logcapture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkReply>

#include <limits>

#include <gtest/gtest.h>

using vesanu::Interface;
using Result = vesanu::Interface::RequestResult;
using vesanu::api::Outcome;

namespace {

// The code of a refusal whose "error_code" an int cannot carry.
const int kUnreadable = std::numeric_limits<int>::min();

class InterfaceExchange : public ::testing::Test
{
protected:
    InterfaceExchange()
    {
        config.values = {{"VesaNu:host", "https://svc.example:9443"},
                         {"VesaNu:timeout", "7"},
                         {"VesaNu:payDuration", "0"},
                         {"VesaNu:statusRequestInterval", "0"},
                         {"VesaNu:cashboxCode", "CB-1"},
                         {"VesaNu:branchId", "BR-1"},
                         {"VesaNu:secretKey", "k"}};
        client.init();
        client.setWaitClock(clock.clock());
    }

    // Status questions at 0, 1 and 2 s, on the fake clock.
    void waitTwoSeconds()
    {
        config.values.insert("VesaNu:payDuration", "2");
        config.values.insert("VesaNu:statusRequestInterval", "1");
        client.init();
    }

    PaymentProcessingRequest paymentRequest(int amount, const QString &token)
    {
        PaymentProcessingRequest request;
        request.setRequestType(1);
        request.setAmount(amount);
        request.setCardNumber(token);
        return request;
    }

    PaymentProcessingRequest reversalRequest(const QString &rrn)
    {
        PaymentProcessingRequest request;
        request.setRequestType(3);
        request.setRrn(rrn);
        return request;
    }

    MemoryConfig config;
    FakeService service;
    FakeClock clock;
    Interface client;
};

} // namespace

TEST_F(InterfaceExchange, EveryCallUsesAFreshClientWithTimeoutLoggerAddressAndHeaders)
{
    service.fallback = FakeService::json(statusAnswer(2));
    client.sendRequest(Interface::Payment, QJsonObject{{"a", 1}});
    client.sendRequest(Interface::PaymentStatus, QStringLiteral("id-1"));
    client.sendRequest(Interface::Reversal, QJsonObject{{"ignored", true}});

    ASSERT_EQ(service.calls.size(), 3);
    EXPECT_EQ(service.clientsCreated, 3);
    EXPECT_EQ(service.clientsAlive, 0) << "each client is released after its exchange";

    const FakeService::Call &post = service.calls.at(0);
    EXPECT_EQ(post.operation, 4);
    EXPECT_EQ(post.url.toString(), "https://svc.example:9443/api/v1/payment");
    EXPECT_EQ(post.body.object(), (QJsonObject{{"a", 1}}));
    EXPECT_EQ(post.timeout, 7000);
    EXPECT_EQ(post.headers.size(), 3);
    EXPECT_TRUE(post.headers.value("Auth").startsWith("BR-1:"));

    const FakeService::Call &get = service.calls.at(1);
    EXPECT_EQ(get.operation, 2);
    EXPECT_EQ(get.url.toString(), "https://svc.example:9443/api/v1/payment/status/id-1");
    EXPECT_TRUE(get.body.isNull());

    const FakeService::Call &del = service.calls.at(2);
    EXPECT_EQ(del.operation, 5);
    EXPECT_TRUE(del.body.isNull()) << "a reversal never carries a body";
}

struct ParseCase
{
    const char *name;
    RestClient::Result answer;
    Outcome outcome;
    bool success;
    int errorCode;
    const char *key;
    const char *text;
    const char *logLine; // empty: no error line
};

TEST_F(InterfaceExchange, AnswersAreParsedIntoSuccessCodeAndMessage)
{
    const auto network = [](int error) {
        RestClient::Result result;
        result.networkError = error;
        return result;
    };
    const char *const noData = "Некорректный ответ от сервера (нет данных)";
    const ParseCase cases[] = {
        {"no answer", FakeService::noAnswer(), Outcome::NoAnswer, false, 0, "requestIncorrectAnswer",
         "Некорректный ответ от сервера", noData},
        {"time-out", network(QNetworkReply::TimeoutError), Outcome::NoAnswer, false, 0,
         "requestIncorrectAnswer", "Некорректный ответ от сервера", noData},
        {"connection refused", network(QNetworkReply::ConnectionRefusedError), Outcome::NeverSent,
         false, 0, "requestIncorrectAnswer", "Некорректный ответ от сервера", noData},
        {"empty object", FakeService::json({}), Outcome::Unreadable, false, 0, "requestIncorrectAnswer",
         "Некорректный ответ от сервера", noData},
        {"error 0 and more", FakeService::json({{"error_code", 0}, {"x", "y"}}), Outcome::Answered, true,
         0, "", "", ""},
        {"no error member", FakeService::json({{"payment_status", 2}}), Outcome::Answered, true, 0, "",
         "", ""},
        {"error with note", FakeService::json({{"error_code", 17}, {"error_note", "Нет средств"}}),
         Outcome::Refused, false, 17, "undefined", "Нет средств",
         "Сервер вернул сообщение об ошибке: Нет средств"},
        {"error without note", FakeService::json({{"error_code", 17}}), Outcome::Refused, false, 17,
         "undefined", "", "Сервер вернул сообщение об ошибке: "},
        // Present and not a whole number: no success, and no refusal either.
        {"error code as string", FakeService::json({{"error_code", "17"}}), Outcome::Unreadable, false,
         kUnreadable, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"error code \"0\"", FakeService::json({{"error_code", "0"}, {"payment_status", 2}}),
         Outcome::Unreadable, false, kUnreadable, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"error code null", FakeService::json({{"error_code", QJsonValue()}, {"payment_status", 2}}),
         Outcome::Unreadable, false, kUnreadable, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"error code fraction", FakeService::json({{"error_code", 0.5}}), Outcome::Unreadable, false,
         kUnreadable, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"error code 2^32", FakeService::json({{"error_code", 4294967296.0}, {"error_note", "n"}}),
         Outcome::Unreadable, false, kUnreadable, "undefined", "n", "Сервер вернул сообщение об ошибке: n"},
        {"service error on HTTP 400", FakeService::json({{"error_code", 5}, {"error_note", "n"}}, 400),
         Outcome::Refused, false, 5, "undefined", "n", "Сервер вернул сообщение об ошибке: n"},
        {"error naming a paid status", FakeService::json({{"error_code", 7}, {"payment_status", 2}}),
         Outcome::Unreadable, false, 7, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"error naming Failed", FakeService::json({{"error_code", 7}, {"payment_status", -1}}),
         Outcome::Refused, false, 7, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"service error on HTTP 404", FakeService::json({{"error_code", 3}, {"error_note", "n"}}, 404),
         Outcome::NotFound, false, 3, "undefined", "n", "Сервис не знает операцию: "},
        {"a proxy's 404", FakeService::json({{"message", "Not Found"}}, 404), Outcome::Unreadable, false,
         0, "requestHttpError", "Ошибка сервера (HTTP 404)", "Сервер ответил с кодом HTTP 404"},
        {"service error on HTTP 500", FakeService::json(statusAnswer(2, 500), 500), Outcome::Unreadable,
         false, 500, "undefined", "", "Сервер вернул сообщение об ошибке: "},
        {"JSON on HTTP 500", FakeService::json({{"error_code", 0}, {"status", "oops"}}, 500),
         Outcome::Unreadable, false, 0, "requestHttpError", "Ошибка сервера (HTTP 500)",
         "Сервер ответил с кодом HTTP 500"},
        {"JSON on HTTP 302", FakeService::json({{"x", 1}}, 302), Outcome::Unreadable, false, 0,
         "requestHttpError", "Ошибка сервера (HTTP 302)", "Сервер ответил с кодом HTTP 302"},
        {"JSON on HTTP 204", FakeService::json({{"x", 1}}, 204), Outcome::Answered, true, 0, "", "", ""},
    };
    for (const ParseCase &c : cases) {
        LogCapture log;
        const Result result = client.getRequestResult(c.answer);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.errorCode, c.errorCode);
        EXPECT_EQ(result.message.key(), QString::fromUtf8(c.key));
        EXPECT_EQ(result.message.defaultText(), QString::fromUtf8(c.text));
        EXPECT_EQ(result.json, c.answer.json) << "the answer is kept, also on error";
        const QStringList errors = log.texts("vesanu");
        if (*c.logLine)
            EXPECT_TRUE(errors.contains(QString::fromUtf8(c.logLine))) << errors.join('|').toStdString();
        else
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
}

TEST_F(InterfaceExchange, ResultAccessorsReadWholeNumbersAndStringsOnly)
{
    Result result;
    EXPECT_EQ(result.getPaymentStatus(), 0);
    EXPECT_EQ(result.getPaymentId(), -1);
    EXPECT_EQ(result.getPhone(), "");

    result.json = {{"payment_status", 3}, {"payment_id", 77}, {"phone_number", "7701"}};
    EXPECT_EQ(result.getPaymentStatus(), Result::Reversed);
    EXPECT_EQ(result.getPaymentId(), 77);
    EXPECT_EQ(result.getPhone(), "7701");

    result.json = {{"payment_status", "2"}, {"payment_id", 7.5}, {"phone_number", 7701}};
    EXPECT_EQ(result.getPaymentStatus(), 0);
    EXPECT_EQ(result.getPaymentId(), -1);
    EXPECT_EQ(result.getPhone(), "");

    result.json = {{"payment_id", 1e12}};
    EXPECT_EQ(result.getPaymentId(), -1) << "a number an int cannot hold is not taken";
}

TEST_F(InterfaceExchange, ResultEqualityIgnoresTheTransactionIdentifier)
{
    Result a;
    a.json = {{"payment_status", 2}};
    a.transactionId = "one";
    Result b = a;
    b.transactionId = "two";
    EXPECT_TRUE(a == b);
    b.message = tr::Tr("k", "t");
    EXPECT_FALSE(a == b);
    b = a;
    b.errorCode = 1;
    EXPECT_FALSE(a == b);
}

TEST_F(InterfaceExchange, AnEmptyCreatorGivesAFailedResultInsteadOfThrowing)
{
    MockFactory<RestClient>::creator = nullptr;
    LogCapture log;
    Result result;
    EXPECT_NO_THROW(result = client.sendRequest(Interface::PaymentStatus, QStringLiteral("x")));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.key(), "requestIncorrectAnswer");
    EXPECT_TRUE(log.contains("Не удалось создать HTTP-клиент"));

}

TEST_F(InterfaceExchange, APaymentWithoutAWorkingClientFailsAtOnce)
{
    // Nothing was handed to a client, so there is no outcome to wait for.
    config.values.insert("VesaNu:payDuration", "5");
    client.init();
    const MockFactory<RestClient>::Creator creators[] = {
        nullptr,
        [] () -> QSharedPointer<RestClient> { throw std::runtime_error("broken factory"); },
        [] () -> QSharedPointer<RestClient> { return nullptr; },
    };
    for (const MockFactory<RestClient>::Creator &creator : creators) {
        MockFactory<RestClient>::creator = creator;
        Result result;
        EXPECT_NO_THROW(result = client.payment(paymentRequest(100, "t")));
        EXPECT_EQ(clock.elapsedMs(), 0);
        EXPECT_EQ(result.outcome, Outcome::NeverSent);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.key(), "vesaNuPaymentNotSent");
        EXPECT_EQ(result.money, vesanu::api::MoneyState::NotCharged);
    }
}

TEST_F(InterfaceExchange, AClientThatFailsAfterTakingTheRequestLeavesThePaymentInDoubt)
{
    // The request may have reached the service before the client failed.
    waitTwoSeconds();
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid);
        LogCapture log;
        service.calls.clear();
        service.responder = [&](const FakeService::Call &call) -> RestClient::Result {
            if (call.operation == 4)
                throw std::bad_alloc();
            if (call.operation == 2 && paid)
                return FakeService::json(statusAnswer(2));
            throw std::runtime_error("broken client");
        };
        Result result;
        EXPECT_NO_THROW(result = client.payment(paymentRequest(100, "t")));
        EXPECT_EQ(result.success, paid);
        EXPECT_EQ(service.calls.at(1).operation, 2) << "the service is asked";
        EXPECT_EQ(service.calls.last().operation == 5, !paid) << "and a payment in doubt is voided";
        EXPECT_TRUE(log.contains("Сбой при обмене с сервером: std::bad_alloc"));
    }
}

TEST_F(InterfaceExchange, PaymentSendsTheBodyAndEndsAtOnceWhenPaid)
{
    service.answers = {FakeService::json({{"error_code", 0}, {"payment_status", 2}, {"payment_id", 9}})};
    const Result result = client.payment(paymentRequest(12345, "otp-123"));

    ASSERT_EQ(service.calls.size(), 1) << "no status query after Paid";
    const QJsonObject body = service.calls.at(0).body.object();
    EXPECT_EQ(body.size(), 4);
    EXPECT_EQ(body.value("amount"), 12345);
    EXPECT_EQ(body.value("otp_data"), "otp-123");
    EXPECT_EQ(body.value("cashbox_code"), "CB-1");
    EXPECT_EQ(body.value("transaction_id").toString(), result.getTransactionId());
    EXPECT_EQ(result.getTransactionId().size(), 36);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.getPaymentId(), 9);
}

TEST_F(InterfaceExchange, AServiceRefusalEndsThePaymentWithoutAStatusQuery)
{
    service.answers = {FakeService::json({{"error_code", 4}, {"error_note", "declined"}})};
    const Result result = client.payment(paymentRequest(100, "t"));
    EXPECT_EQ(service.calls.size(), 1);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, 4);
    EXPECT_EQ(result.getTransactionId().size(), 36) << "a failed payment still names its identifier";
}

TEST_F(InterfaceExchange, UnknownOutcomeAsksTheServiceBeforeReportingFailure)
{
    waitTwoSeconds();
    const auto ok = [](int status) { return FakeService::json(statusAnswer(status)); };
    const auto paidWithCode = [](const QJsonValue &code) {
        return FakeService::json({{"error_code", code}, {"payment_status", 2}});
    };
    const RestClient::Result lost = FakeService::noAnswer();
    const RestClient::Result unknown =
        FakeService::json({{"error_code", 404}, {"error_note", "unknown"}}, 404);
    struct Case
    {
        const char *name;
        QList<RestClient::Result> answers; // then no answer at all
        bool success;
        const char *key;
        int calls; // the void included
        bool voided;
    };
    const Case cases[] = {
        {"recorded and paid", {lost, ok(2)}, true, "", 2, false},
        {"recorded, pending, then paid", {lost, ok(1), ok(2)}, true, "", 3, false},
        {"HTML error page, then paid", {FakeService::json({{"html", true}}, 502), ok(2)}, true, "", 2,
         false},
        {"service error on HTTP 500, then paid", {FakeService::json(statusAnswer(2, 500), 500), ok(2)},
         true, "", 2, false},
        {"error_code null, then paid", {paidWithCode(QJsonValue()), ok(2)}, true, "", 2, false},
        {"error_code \"0\", then paid", {paidWithCode("0"), ok(2)}, true, "", 2, false},
        {"error_code \"17\", then paid", {paidWithCode("17"), ok(2)}, true, "", 2, false},
        {"error_code 0.5, then paid", {paidWithCode(0.5), ok(2)}, true, "", 2, false},
        {"error_code 2^32, then paid", {paidWithCode(4294967296.0), ok(2)}, true, "", 2, false},
        // A refusal that says paid is no refusal: its only word is about the money.
        {"refused, yet paid; then paid", {paidWithCode(7), ok(2)}, true, "", 2, false},
        {"HTTP 409 refusal, yet paid; then paid",
         {FakeService::json({{"error_code", 7}, {"payment_status", 2}}, 409), ok(2)}, true, "", 2,
         false},
        // The service does not know it: no point in waiting, but the void
        // covers a request that arrives after the question.
        {"not known to the service", {lost, unknown}, false, "vesaNuPaymentInDoubt", 3, true},
        {"pending, then not known", {ok(1), unknown}, false, "vesaNuPaymentInDoubt", 3, true},
        {"a proxy's 404, then paid", {lost, FakeService::json({{"message", "Not Found"}}, 404), ok(2)},
         true, "", 3, false},
        // A service error says nothing about the payment: the wait asks on.
        {"service error, then paid", {lost, FakeService::json(statusAnswer(1, 500), 500), ok(2)}, true,
         "", 3, false},
        {"answer and questions lost", {}, false, "vesaNuPaymentInDoubt", 5, true},
        {"question unanswered, then paid", {lost, lost, ok(2)}, true, "", 3, false},
        // Only an answer about this payment can settle it.
        {"another transaction paid",
         {ok(1), FakeService::json({{"payment_status", 2}, {"transaction_id", "other"}})}, false,
         "vesaNuPaymentInDoubt", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.calls.clear();
        service.answers = c.answers;
        const Result result = client.payment(paymentRequest(100, "t"));
        EXPECT_EQ(result.success, c.success);
        if (!c.success) {
            EXPECT_EQ(result.message.key(), c.key);
        }
        ASSERT_EQ(service.calls.size(), c.calls);
        const QString id = service.calls.at(0).body.object().value("transaction_id").toString();
        EXPECT_EQ(service.calls.at(1).url.path(), "/api/v1/payment/status/" + id);
        EXPECT_EQ(service.calls.last().operation == 5, c.voided);
        EXPECT_EQ(result.getTransactionId(), id);
    }
}

TEST_F(InterfaceExchange, APaymentLeftInDoubtIsVoidedOnce)
{
    struct Case
    {
        const char *name;
        QList<RestClient::Result> answers; // the payment's, the status answers, the void's
        const char *key;
        int code;
        const char *voidLog; // empty: no void
    };
    const auto ok = [](int status) { return FakeService::json(statusAnswer(status)); };
    const char *const accepted = "Сервис принял отмену неподтвержденного платежа: %1";
    const char *const refused = "Отмена неподтвержденного платежа не подтверждена сервисом: %1";
    const RestClient::Result unknown =
        FakeService::json({{"error_code", 404}, {"error_note", "unknown"}}, 404);
    const char *const voided = "vesaNuPaymentVoided";
    const char *const inDoubt = "vesaNuPaymentInDoubt";
    const Case cases[] = {
        {"wait runs out pending", {ok(1), ok(1), ok(3)}, voided, 0, accepted},
        {"no readable status answer", {ok(1), FakeService::noAnswer()}, inDoubt, 0, refused},
        {"status answers are errors",
         {ok(1), FakeService::json(statusAnswer(1, 500), 500), ok(3)}, voided, 0, accepted},
        // Failed to a reversal is the reversal's failure: the payment stays open.
        {"the void answers Failed", {ok(1), ok(1), ok(-1)}, inDoubt, 0, refused},
        {"not known after pending", {ok(1), unknown, unknown}, inDoubt, 0, refused},
        {"the void is refused", {ok(1), ok(1), FakeService::json({{"error_code", 7}})}, inDoubt, 0,
         refused},
        // Only Reversed, Failed or "not known" confirm a void.
        {"the void answers paid", {ok(1), ok(1), ok(2)}, inDoubt, 0, refused},
        {"the void answers pending", {ok(1), ok(1), ok(1)}, inDoubt, 0, refused},
        // Failed counts only as the service's last word.
        {"failed, then unreadable", {ok(-1), FakeService::noAnswer()}, inDoubt, 0, refused},
        {"failed, then pending", {ok(-1), ok(1), ok(3)}, voided, 0, accepted},
        // Definite outcomes: nothing to void.
        {"refused", {FakeService::json({{"error_code", 4}})}, "undefined", 4, ""},
        {"failed", {ok(-1), ok(-1)}, "requestStatusFailed", 0, ""},
        {"paid", {ok(1), ok(2)}, "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        service.calls.clear();
        service.answers = c.answers;
        const Result result = client.payment(paymentRequest(100, "t"));
        const bool voided = *c.voidLog != 0;
        ASSERT_FALSE(service.calls.isEmpty());
        const FakeService::Call &last = service.calls.last();
        EXPECT_EQ(last.operation == 5, voided);
        EXPECT_EQ(result.message.key(), c.key) << "where the money is decides the text";
        EXPECT_EQ(result.errorCode, c.code);
        if (voided) {
            EXPECT_EQ(last.url.path(), "/api/v1/payment/reversal/" + result.getTransactionId());
            EXPECT_TRUE(log.texts("vesanu").contains(
                QString::fromUtf8(c.voidLog).arg(result.getTransactionId())));
        }
    }

    // A refund left in doubt is not reversed again, and the log names it.
    for (const RestClient::Result &status : {ok(1), unknown}) {
        LogCapture log;
        service.calls.clear();
        service.answers = {ok(1), status};
        EXPECT_FALSE(client.reversal(reversalRequest("r")).success);
        EXPECT_EQ(service.calls.size(), 2);
        EXPECT_TRUE(log.contains("Результат возврата неизвестен: r"));
    }
}

TEST_F(InterfaceExchange, ARequestThatNeverLeftIsReportedAtOnce)
{
    // Nothing reached the service, so there is nothing to ask it about and no
    // reason to keep the cashier waiting.
    for (int error : {QNetworkReply::ConnectionRefusedError, QNetworkReply::HostNotFoundError,
                      QNetworkReply::SslHandshakeFailedError}) {
        SCOPED_TRACE(error);
        RestClient::Result refused;
        refused.networkError = error;
        service.calls.clear();
        service.answers = {refused};
        const Result result = client.payment(paymentRequest(100, "t"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.key(), "vesaNuPaymentNotSent");
        EXPECT_EQ(service.calls.size(), 1);
    }

    // A time-out is no such proof: the request may have arrived.
    RestClient::Result timedOut;
    timedOut.networkError = QNetworkReply::TimeoutError;
    service.calls.clear();
    service.answers = {timedOut, FakeService::json(statusAnswer(2))};
    EXPECT_TRUE(client.payment(paymentRequest(100, "t")).success);
}

TEST_F(InterfaceExchange, ReversalAddressesTheRrnAndWaitsForReversed)
{
    LogCapture log;
    service.answers = {FakeService::json(statusAnswer(1)), FakeService::json(statusAnswer(3))};
    const Result result = client.reversal(reversalRequest("rrn/1?x"));
    ASSERT_EQ(service.calls.size(), 2);
    EXPECT_EQ(service.calls.at(0).operation, 5);
    EXPECT_EQ(service.calls.at(0).url.toString(QUrl::FullyEncoded),
              "https://svc.example:9443/api/v1/payment/reversal/rrn%2F1%3Fx");
    EXPECT_EQ(service.calls.at(1).url.toString(QUrl::FullyEncoded),
              "https://svc.example:9443/api/v1/payment/status/rrn%2F1%3Fx");
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.getTransactionId().isEmpty());
    EXPECT_TRUE(log.texts("vesanu").contains("Полный возврат"));

    // Reversed at once, or refused: no status query.
    for (const RestClient::Result &first :
         {FakeService::json(statusAnswer(3)), FakeService::json({{"error_code", 9}})}) {
        service.calls.clear();
        service.answers = {first};
        client.reversal(reversalRequest("r"));
        EXPECT_EQ(service.calls.size(), 1);
    }

    // Lost or unreadable answer, or a refusal that says reversed, but the
    // service reversed it.
    for (const RestClient::Result &first :
         {FakeService::noAnswer(), FakeService::json(statusAnswer(3, 500), 500),
          FakeService::json({{"error_code", 7}, {"payment_status", 3}})}) {
        service.calls.clear();
        service.answers = {first, FakeService::json(statusAnswer(3))};
        EXPECT_TRUE(client.reversal(reversalRequest("r")).success);
        EXPECT_EQ(service.calls.size(), 2);
    }
}

TEST_F(InterfaceExchange, FiscalDataPostsTwoMembersAndReportsAcceptance)
{
    struct Case
    {
        RestClient::Result answer;
        bool expected;
    };
    const Case cases[] = {
        {FakeService::json({{"error_code", 0}, {"payment_status", -1}}), true},
        {FakeService::json({{"error_code", 3}, {"error_note", "unknown"}}), false},
        {FakeService::noAnswer(), false},
        {FakeService::json({{"error_code", 0}}, 500), false},
        {FakeService::json({{"error_code", 1e300}}), false},
    };
    for (const Case &c : cases) {
        service.calls.clear();
        service.answers = {c.answer};
        EXPECT_EQ(client.sendOfdData("tx", "t=2024&s=1.00"), c.expected);
        ASSERT_EQ(service.calls.size(), 1) << "never repeated";
        EXPECT_EQ(service.calls.at(0).operation, 4);
        EXPECT_EQ(service.calls.at(0).url.path(), "/api/v1/payment/ofd_data/submit_qrcode");
        EXPECT_EQ(service.calls.at(0).body.object(),
                  (QJsonObject{{"transaction_id", "tx"}, {"qrcode", "t=2024&s=1.00"}}));
    }
    service.calls.clear();
    client.sendOfdData(QString(), QString());
    EXPECT_EQ(service.calls.at(0).body.object(),
              (QJsonObject{{"transaction_id", ""}, {"qrcode", ""}}));
}

namespace {

// Whether a request is signed with the register's own key "k".
bool signedRightly(const FakeService::Call &call)
{
    const QStringList auth = call.headers.value("Auth").split(':');
    const QByteArray digest =
        QCryptographicHash::hash((auth.value(2) + "k").toUtf8(), QCryptographicHash::Sha256).toHex();
    return auth.size() == 3 && auth.at(1).toLatin1() == digest;
}

// Counts the connection test's steps that a derived client sees.
class CountingInterface : public Interface
{
public:
    Result sendRequest(Method method, const QString &id) const override
    {
        ++sent;
        return Interface::sendRequest(method, id);
    }
    QHash<QString, QString> getHeaders() const override
    {
        ++signatures;
        return Interface::getHeaders();
    }
    mutable int sent = 0;
    mutable int signatures = 0;
};

} // namespace

TEST_F(InterfaceExchange, TheConnectionTestComparesOurSignatureWithAWrongOne)
{
    // The address carries user info: it must never reach the log.
    config.values.insert("VesaNu:host", "https://techuser:pa55@svc.example:9443");
    const auto refusal = [](int code, const char *note, int httpStatus) {
        return FakeService::json({{"error_code", code}, {"error_note", note}}, httpStatus);
    };
    // The envelope names no transaction; status 0: a host Result without it.
    const RestClient::Result notKnown = refusal(404, "unknown", 404);
    const RestClient::Result badSignature = refusal(401, "bad signature", 401);
    const char *const works = "Проверка связи: сервис отвечает, https://svc.example:9443/api/v1/payment/status/";
    struct Case
    {
        const char *name;
        RestClient::Result rightly; // the answer to our signature
        RestClient::Result wrongly; // the answer to a wrong one
        int questions;
        bool success;
        const char *key;
        int code;
        const char *logLine;
    };
    const Case cases[] = {
        {"not known, a wrong signature refused", notKnown, badSignature, 2, true,
         "requestConnectionWorks", 0, works},
        {"the same without the HTTP status", refusal(404, "unknown", 0), refusal(401, "bad", 0), 2, true,
         "requestConnectionWorks", 0, works},
        {"answered", FakeService::json(statusAnswer(0)), badSignature, 1, true, "requestConnectionWorks",
         0, works},
        {"refused like a wrong signature", badSignature, badSignature, 2, false, "undefined", 401,
         "Проверка связи не удалась, подпись отклонена: https://svc.example:9443/api/v1/payment/status/"},
        {"not known to either", notKnown, notKnown, 2, true, "requestConnectionUnproven", 0,
         "Проверка связи: подпись не проверена: "},
        {"the wrong one unanswered", notKnown, FakeService::noAnswer(), 2, true,
         "requestConnectionUnproven", 0, "Проверка связи: подпись не проверена: "},
        {"unreachable", FakeService::noAnswer(), badSignature, 1, false, "requestServiceUnreachable", 0,
         "Проверка связи не удалась: https://svc.example:9443/api/v1/payment/status/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        service.calls.clear();
        service.responder = [&c](const FakeService::Call &call) {
            return signedRightly(call) ? c.rightly : c.wrongly;
        };
        const Result result = client.testConnection();
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.message.key(), QString::fromUtf8(c.key));
        EXPECT_EQ(result.errorCode, c.code);
        ASSERT_EQ(service.calls.size(), c.questions);
        EXPECT_TRUE(signedRightly(service.calls.at(0)));
        if (c.questions == 2) {
            // The same question about the same transaction, only the digest is wrong.
            EXPECT_EQ(service.calls.at(1).url, service.calls.at(0).url);
            EXPECT_FALSE(signedRightly(service.calls.at(1)));
            EXPECT_TRUE(service.calls.at(1).headers.value("Auth").startsWith("BR-1:"));
        }
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.texts().join('|').toStdString();
        EXPECT_FALSE(log.contains("pa55") || log.contains("techuser")) << log.texts().join('|').toStdString();
    }
    service.calls.clear();
    client.sendRequest(Interface::PaymentStatus, QStringLiteral("later"));
    EXPECT_TRUE(signedRightly(service.calls.at(0))) << "only the control question is signed wrongly";

    // Both questions go through the client's virtual operations.
    CountingInterface counting;
    service.responder = nullptr;
    service.answers = {notKnown, badSignature};
    EXPECT_EQ(counting.testConnection().message.key(), "requestConnectionWorks");
    EXPECT_EQ(counting.sent, 2);
    EXPECT_EQ(counting.signatures, 2);
}
