/*
 * Drives the real client against a TLS server on the loopback address that the whole suite shares.
 * Each test starts from a request that trusts the test CA, changes the limits or callbacks it is
 * about, and checks the response or the error. Together they pin down what counts as an answer and
 * what as an error, how size, time and redirect limits act, and how a receiver's exception or a
 * cancel ends a transfer.
 */
#include "host/updater/https_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/https_test_server.hpp"

namespace host {
namespace {

using ::testing::HasSubstr;

// GoogleTest builds a new fixture object for each test, so each has its own client and a cancelled
// one does not affect the next. The static members live as long as the suite.
class HttpsClientTest : public ::testing::Test {
protected:
    // The order matters: the certificates are written into the folder, and the server loads them
    // from there.
    static void SetUpTestSuite() {
        folder = std::make_unique<temp_folder>();
        certificates = make_test_certificates(folder->path());
        server = std::make_unique<https_test_server>(certificates);
    }
    static void TearDownTestSuite() {
        // The server goes first, since its destructor waits for its thread to end.
        server.reset();
        folder.reset();
    }

    static https_request request_for(std::string_view path) {
        https_request request;
        request.url = server->url(path);
        request.accept = "application/json";
        request.user_agent = "korvan-updater/0.1.13";
        // The handshake succeeds only because of this file; one of the refused cases clears it.
        request.extra_ca_file = certificates.ca;
        // Short, so that the stalled case ends soon, yet long enough for "/drip", which sends a
        // byte every half second and so never counts as stalled.
        request.stall_window = std::chrono::seconds(1);
        return request;
    }

    https_client client;

    static inline std::unique_ptr<temp_folder> folder;
    static inline test_certificates certificates;
    static inline std::unique_ptr<https_test_server> server;
};

// An empty `content_length` means no such header was sent, which is not the same as a length of 0:
// "/empty" gives none, "/no-reason" gives 0.
struct answered_case {
    const char* path;
    long status;
    const char* reason;
    const char* body;
    std::optional<std::uint64_t> content_length;
};

// A 404 or a 500 is a response like any other; the client throws only when no acceptable answer
// came back.
TEST_F(HttpsClientTest, AnswersOfEveryStatusAreReturnedWhole) {
    const answered_case cases[] = {
        {"/ok", 200, "OK", "hello", 5},
        {"/unsized", 200, "OK", "streamed without a length", std::nullopt},
        {"/empty", 204, "No Content", "", std::nullopt},
        {"/missing", 404, "Not Found", "no such file", 12},
        {"/broken", 500, "Internal Server Error", "oops", 4},
        {"/no-reason", 404, "Not Found", "", 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.path);
        const https_response response = client.get(request_for(expected.path));
        EXPECT_EQ(response.status, expected.status);
        EXPECT_EQ(response.reason, expected.reason);
        EXPECT_EQ(response.body, expected.body);
        EXPECT_EQ(response.content_length, expected.content_length);
    }
}

TEST_F(HttpsClientTest, SendsTheAcceptAndUserAgentHeaders) {
    client.get(request_for("/ok"));
    const std::string head = server->last_request();
    // The line breaks on both sides tie the match to a whole header line, so a longer value or a
    // different header ending in the same name does not pass.
    EXPECT_THAT(head, HasSubstr("\r\nAccept: application/json\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: korvan-updater/0.1.13\r\n"));
}

TEST_F(HttpsClientTest, ReportsEveryBodyPieceWithTheTotalWhenKnown) {
    for (const auto& [path, total] :
         {std::pair<const char*, std::optional<std::uint64_t>>{"/ok", 5},
          {"/unsized", std::nullopt}}) {
        SCOPED_TRACE(path);
        https_request request = request_for(path);
        std::size_t received = 0;
        std::vector<std::optional<std::uint64_t>> totals;
        // The captured counters are locals that outlive the call to `get`.
        request.on_body_piece = [&](std::size_t piece, std::optional<std::uint64_t> announced) {
            received += piece;
            totals.push_back(announced);
        };
        const https_response response = client.get(request);
        EXPECT_EQ(received, response.body.size());
        // Must stop the test here, as front() on an empty vector is undefined.
        ASSERT_FALSE(totals.empty());
        EXPECT_EQ(totals.front(), total);
    }
}

struct refused_case {
    const char* name;
    https_request request;
    const char* error_part;
};

TEST_F(HttpsClientTest, RefusedRequestsThrowWithTheReason) {
    https_request untrusted = request_for("/ok");
    untrusted.extra_ca_file.clear();
    https_request plain_http = request_for("/ok");
    plain_http.url.replace(0, 5, "http");
    https_request capped = request_for("/large");
    capped.max_body_size = 100;
    https_request missing_ca = request_for("/ok");
    missing_ca.extra_ca_file = folder->path() / "absent.pem";
    https_request drip = request_for("/drip");
    // The whole body would take 1000 times half a second, over eight minutes. Bytes keep arriving
    // within the stall window, so only this overall limit can end the request, after about four of
    // them.
    drip.time_limit = std::chrono::seconds(2);
    https_request endless = request_for("/endless");
    // Without a Content-Length the client can only enforce the cap by counting what it receives.
    endless.max_body_size = 1000000;
    https_request announced_huge = request_for("/announced-huge");
    announced_huge.max_body_size = 1000000;
    std::size_t announced_huge_pieces = 0;
    // The table below copies the request, but the copied callback still refers to this same
    // counter.
    announced_huge.on_body_piece = [&](std::size_t, std::optional<std::uint64_t>) {
        ++announced_huge_pieces;
    };

    const refused_case cases[] = {
        {"certificate not trusted without the extra CA", untrusted, "certificate problem"},
        {"plain http address", plain_http, "Protocol \"http\" not supported"},
        {"redirect to plain http", request_for("/to-http"), "Protocol \"http\" not supported"},
        {"body above the cap", capped, "larger than the limit of 100 bytes"},
        {"stalled body", request_for("/stalled"), "too slow"},
        {"unreadable extra CA file", missing_ca, "absent.pem"},
        // A server that keeps a request alive for ever, or fills memory, cannot.
        {"a byte every half second", drip, "Operation timed out after"},
        {"a body without end", endless, "larger than the limit of 1000000 bytes"},
        {"a huge Content-Length", announced_huge, "larger than the limit of 1000000 bytes"},
        {"a redirect loop", request_for("/loop"), "Maximum (5) redirects followed"},
        {"six redirects", request_for("/hop/6"), "Maximum (5) redirects followed"},
    };
    // All rows use one client in turn, so an error in one must not spoil the next.
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        try {
            client.get(refused.request);
            ADD_FAILURE() << "no error";
        } catch (const https_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(refused.error_part));
        }
    }
    EXPECT_EQ(announced_huge_pieces, 0U) << "refused by its Content-Length, before the body";
}

TEST_F(HttpsClientTest, FiveRedirectsAreFollowed) {
    // The chain runs from 5 down to 1 and then to "/ok", five redirects in all, which is just
    // within the limit that "/hop/6" breaks.
    EXPECT_EQ(client.get(request_for("/hop/5")).body, "hello");
}

// A 404 page is no download: it is cut short and reports no progress.
TEST_F(HttpsClientTest, AnErrorBodyIsCutToAFewKibibytesWithoutProgress) {
    https_request request = request_for("/large-missing");
    // Well above the 100000 bytes of the page, so the shortening comes from the limit for error
    // bodies and this cap plays no part.
    request.max_body_size = 1000000;
    std::size_t pieces = 0;
    request.on_body_piece = [&](std::size_t, std::optional<std::uint64_t>) { ++pieces; };
    const https_response response = client.get(request);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.reason, "Not Found");
    EXPECT_EQ(response.body, std::string(https_client::MAX_ERROR_BODY_SIZE, 'x'));
    EXPECT_EQ(pieces, 0U);
}

// What the progress receiver throws (memory running out, say) ends the request and reaches the
// caller, never the transfer library.
TEST_F(HttpsClientTest, AnExceptionOfTheReceiverReachesTheCaller) {
    https_request request = request_for("/endless");
    request.on_body_piece = [](std::size_t, std::optional<std::uint64_t>) {
        throw std::bad_alloc();
    };
    // The exception must arrive with its own type and not wrapped in an https_error.
    EXPECT_THROW(client.get(request), std::bad_alloc);
    EXPECT_EQ(client.get(request_for("/ok")).body, "hello") << "the client still works";
}

// The game is closing: a request that would go on for minutes ends at once, and so does every
// later one.
TEST_F(HttpsClientTest, CancelEndsTheRequestInFlightAndEveryLaterOne) {
    // The body takes about 500 seconds, and both limits below are raised to 300, so within the ten
    // seconds waited further down only the cancel can end the request.
    https_request request = request_for("/drip");
    request.time_limit = std::chrono::minutes(5);
    request.stall_window = std::chrono::seconds(300);
    bool started = false;
    std::mutex lock;
    std::condition_variable arrived;
    request.on_body_piece = [&](std::size_t, std::optional<std::uint64_t>) {
        const std::lock_guard held(lock);
        started = true;
        arrived.notify_all();
    };
    // The future's destructor waits for the request to end. It is declared after the flag, the
    // mutex and the condition variable, so those outlive the callback that uses them.
    auto outcome = std::async(std::launch::async, [&] { return client.get(request); });
    {
        std::unique_lock held(lock);
        // Waiting for the first piece makes sure the cancel meets a running transfer. The flag
        // covers a piece that arrives before the wait begins.
        ASSERT_TRUE(arrived.wait_for(held, std::chrono::seconds(10), [&] { return started; }));
    }
    client.cancel();
    // Checked before get(), which would otherwise block for as long as the request runs.
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(outcome.get(), https_error);
    try {
        client.get(request_for("/ok"));
        ADD_FAILURE() << "a request after the cancel was sent";
    } catch (const https_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("cancelled"));
    }
}

// The cap is inclusive: 1000 bytes pass a limit of 1000.
TEST_F(HttpsClientTest, ABodyExactlyAtTheCapIsAccepted) {
    https_request request = request_for("/large");
    request.max_body_size = 1000;
    EXPECT_EQ(client.get(request).body.size(), 1000U);
}

}  // namespace
}  // namespace host
