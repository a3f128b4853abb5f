#include "host/updater/https_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/https_test_server.hpp"

namespace host {
namespace {

using ::testing::HasSubstr;

class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<temp_folder>();
        certificates = make_test_certificates(folder->path());
        server = std::make_unique<https_test_server>(certificates);
    }
    static void TearDownTestSuite() {
        server.reset();
        folder.reset();
    }

    static https_request request_for(std::string_view path) {
        https_request request;
        request.url = server->url(path);
        request.accept = "application/json";
        request.user_agent = "korvan-updater/0.1.13";
        request.extra_ca_file = certificates.ca;
        request.stall_window = std::chrono::seconds(1);
        return request;
    }

    static inline std::unique_ptr<temp_folder> folder;
    static inline test_certificates certificates;
    static inline std::unique_ptr<https_test_server> server;
};

struct answered_case {
    const char* path;
    long status;
    const char* reason;
    const char* body;
    std::optional<std::uint64_t> content_length;
};

TEST_F(HttpsClientTest, AnswersOfEveryStatusAreReturnedWhole) {
    const answered_case cases[] = {
        {"/ok", 200, "OK", "hello", 5},
        {"/unsized", 200, "OK", "streamed without a length", std::nullopt},
        {"/empty", 204, "No Content", "", std::nullopt},
        {"/missing", 404, "Not Found", "no such file", 12},
        {"/broken", 500, "Internal Server Error", "oops", 4},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.path);
        const https_response response = https_get(request_for(expected.path));
        EXPECT_EQ(response.status, expected.status);
        EXPECT_EQ(response.reason, expected.reason);
        EXPECT_EQ(response.body, expected.body);
        EXPECT_EQ(response.content_length, expected.content_length);
    }
}

TEST_F(HttpsClientTest, SendsTheAcceptAndUserAgentHeaders) {
    https_get(request_for("/ok"));
    const std::string head = server->last_request();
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
        request.on_body_piece = [&](std::size_t piece, std::optional<std::uint64_t> announced) {
            received += piece;
            totals.push_back(announced);
        };
        const https_response response = https_get(request);
        EXPECT_EQ(received, response.body.size());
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

    const refused_case cases[] = {
        {"certificate not trusted without the extra CA", untrusted, "certificate problem"},
        {"plain http address", plain_http, "Protocol \"http\" not supported"},
        {"redirect to plain http", request_for("/to-http"), "Protocol \"http\" not supported"},
        {"body above the cap", capped, "larger than 100 bytes"},
        {"stalled body", request_for("/stalled"), "too slow"},
        {"unreadable extra CA file", missing_ca, "absent.pem"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        try {
            https_get(refused.request);
            ADD_FAILURE() << "no error";
        } catch (const https_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(refused.error_part));
        }
    }
}

TEST_F(HttpsClientTest, ABodyExactlyAtTheCapIsAccepted) {
    https_request request = request_for("/large");
    request.max_body_size = 1000;
    EXPECT_EQ(https_get(request).body.size(), 1000U);
}

}  // namespace
}  // namespace host
