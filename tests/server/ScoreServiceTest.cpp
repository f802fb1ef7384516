/*
 * Drives the score service through its query interface alone, with a SQLite store in a temporary
 * directory and a clock the fixture controls through Now. It covers tokens from the version reply,
 * submissions, the score page with its paging and country filter, and the static files the page
 * names. IssueToken asks for a token, Submit packs a name, score and country with a fresh token
 * into a submission query, and Shown parses the first page into rows; each test then checks the
 * reply's status, headers and body and what the store kept. Every refusal must be a 400 with a
 * one-line plain-text reason and must store nothing.
 */
#include "ScoreService.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ScorePage.h"
#include "ScoreTestSupport.h"
#include "SqliteScoreStore.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using test::RawPayload;
using test::RowsOfPage;
using test::SubmitQuery;
using test::TRow;

class ScoreServiceTest : public ::testing::Test {
 protected:
  // Each call issues a new token, which the service keeps until it is used or expires.
  std::string IssueToken() {
    const TReply Reply = Service.HandleQuery("version&prg=Zendrik");
    EXPECT_EQ(Reply.Status, 200) << Reply.Body;
    return TokenOfReply(Reply.Body);
  }
  // A fresh token per call, so no submission here is refused for reusing one.
  TReply Submit(const std::string& Name, int32_t Score, const std::string& Country = "") {
    return Service.HandleQuery(SubmitQuery(BuildScorePayload(Name, Score, IssueToken(), Country)));
  }
  std::vector<TRow> Shown() {
    const TReply Reply = Service.HandleQuery("prg=Zendrik&show&type=0");
    EXPECT_EQ(Reply.Status, 200);
    return RowsOfPage(Reply.Body);
  }

  zendrik::test::TTempDir Dir;
  TSqliteScoreStore Store{Dir.Path("scores.sqlite")};
  // The service reads Now through the lambda on each request, so a test moves time by changing
  // Now.
  int64_t Now = 1'700'000'000;
  TScoreService Service{Store, [this] { return Now; }};
};

TEST_F(ScoreServiceTest, ATokenFromTheVersionReplyLetsAScoreOntoThePage) {
  const TReply Version = Service.HandleQuery("version&prg=Zendrik");
  EXPECT_EQ(Version.Status, 200);
  // rfind from position 0 matches only at the start, so this checks the type begins with
  // text/plain, whatever charset follows.
  EXPECT_EQ(Version.ContentType.rfind("text/plain", 0), 0u);
  // OK, one field, the program name, the current time and a 32-hex-digit token, each ended by '|'.
  EXPECT_TRUE(std::regex_match(Version.Body,
                               std::regex("OK\\|[^|]+\\|Zendrik\\|1700000000\\|[0-9a-f]{32}\\|")))
      << Version.Body;
  const std::string Token = TokenOfReply(Version.Body);
  // A second version request gives a different token.
  EXPECT_NE(TokenOfReply(Service.HandleQuery("version&prg=Zendrik").Body), Token);

  // The stored time is the time of the submission, 30 s after the token was issued, as the Time
  // check at the end shows.
  Now += 30;
  const TReply Stored = Service.HandleQuery(
      SubmitQuery(BuildScorePayload("J\xC3\xB6rg", 4321, Token, "\xC3\x96sterreich")));
  EXPECT_EQ(Stored.Status, 200);
  EXPECT_EQ(Stored.Body, "OK");

  const TReply Page = Service.HandleQuery("prg=Zendrik&show&type=0");
  EXPECT_EQ(Page.Status, 200);
  EXPECT_EQ(Page.ContentType, "text/html; charset=utf-8");
  EXPECT_NE(Page.Body.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_EQ(RowsOfPage(Page.Body),
            (std::vector<TRow>{{1, "J\xC3\xB6rg", 4321, "\xC3\x96sterreich"}}));
  ASSERT_EQ(Store.Best(10, false).size(), 1u);
  EXPECT_EQ(Store.Best(10, false)[0].Time, Now);
}

TEST_F(ScoreServiceTest, MalformedAndForgedRequestsAreRefusedWithTheirReasonAndStoreNothing) {
  // One valid token for all: a refused request must not use it up, so each
  // case is refused for its own fault only.
  const std::string T = IssueToken();
  // Builds a submission from raw field texts, all under the one shared token T.
  const auto Hs = [&](const std::string& Type, const std::string& Name, const std::string& Score,
                      const std::string& Key, const std::string& Country) {
    return SubmitQuery(RawPayload(Type, Name, Score, Key, T, Country));
  };
  // Good is the one fully valid submission; most cases below change one part of it.
  const std::string Good = Hs("0", "Ada", "100", "X", "UK");
  // Inf is Good's "inf=..." tail, used to build queries with another action, program or repeated
  // field.
  const std::string Inf = Good.substr(Good.find("inf="));
  const struct {
    std::string Query;
    std::string Reason;  // a part of the one-line answer
  } Cases[] = {
      {"hs&" + Inf, "missing prg"},
      {"hs&prg=Other&" + Inf, "unknown program"},
      {"prg=Zendrik", "missing or unknown action"},
      {"prg=Zendrik&delete&" + Inf, "missing or unknown action"},
      {"version&show&prg=Zendrik&type=0", "more than one action"},
      {"prg=Zendrik&show", "missing type"},
      {"prg=Zendrik&show&type=1", "unknown score table type"},
      {Good + "&" + Inf, "given twice"},
      {"hs&prg=Zendrik&inf=%4", "escape"},
      {"hs&prg=Zendrik&=1&" + Inf, "without a name"},
      {Good + "&pad=" + std::string(TScoreService::MaxQueryLength, 'a'), "query is too long"},
      {"hs&prg=Zendrik", "missing inf"},
      // Valid in every field; only its zero fill makes it long.
      {SubmitQuery(RawPayload("0", "Ada", "1", "X", T, "UK") + std::string(700, '0')),
       "inf is too long"},
      {"hs&prg=Zendrik&inf=hkmprtvx", "not encoded"},
      {Good.substr(0, Good.size() - 1), "not encoded"},
      {"hs&prg=Zendrik&inf=" + EncodePayload("hello"), "does not hold a score submission"},
      {Hs("0", "A|B", "1", "X", ""), "does not hold a score submission"},
      {Hs("1", "Ada", "1", "X", ""), "unknown score table type"},
      {Hs("0", "", "1", "X", ""), "name is empty"},
      {Hs("0", std::string(65, 'n'), "1", "X", ""), "name is too long"},
      {Hs("0", "Ada\x01", "1", "X", ""), "name is not clean"},
      {Hs("0", "Ada\n", "1", "X", ""), "name is not clean"},
      {Hs("0", "Ada\x7F", "1", "X", ""), "name is not clean"},
      {Hs("0", "Ada\xC2\x85", "1", "X", ""), "name is not clean"},       // C1 control
      {Hs("0", "Ada\xC3", "1", "X", ""), "name is not clean"},           // cut short
      {Hs("0", "Ada\xC3\x28", "1", "X", ""), "name is not clean"},       // bad continuation
      {Hs("0", "\xC0\xAF", "1", "X", ""), "name is not clean"},          // overlong '/'
      {Hs("0", "\xED\xA0\x80", "1", "X", ""), "name is not clean"},      // surrogate
      {Hs("0", "\xF4\x90\x80\x80", "1", "X", ""), "name is not clean"},  // beyond U+10FFFF
      {Hs("0", "\xFF", "1", "X", ""), "name is not clean"},
      {Hs("0", "Ada", "", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "-1", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "+1", "X", ""), "score is not a number"},
      {Hs("0", "Ada", " 1", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "1.5", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "0x10", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "2147483648", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "99999999999999999999999", "X", ""), "score is not a number"},
      {Hs("0", "Ada", "1", "Y", ""), "unknown key"},
      {SubmitQuery(RawPayload("0", "Ada", "1", "X", "", "")), "bad token"},
      {SubmitQuery(RawPayload("0", "Ada", "1", "X", T + "0", "")), "bad token"},
      {SubmitQuery(RawPayload("0", "Ada", "1", "X", std::string(32, 'a'), "")),
       "unknown or already used token"},
      {Hs("0", "Ada", "1", "X", std::string(65, 'c')), "country is too long"},
      {Hs("0", "Ada", "1", "X", "UK\t"), "country is not clean"},
      {Hs("0", "Ada", "1", "X", "U\xE2\x82"), "country is not clean"},
  };
  // Each must be a 400 whose one-line, plain-text body contains its reason.
  for (const auto& C : Cases) {
    const TReply Reply = Service.HandleQuery(C.Query);
    EXPECT_EQ(Reply.Status, 400) << C.Reason;
    EXPECT_NE(Reply.Body.find(C.Reason), std::string::npos) << Reply.Body;
    EXPECT_EQ(Reply.Body.find('\n'), std::string::npos) << C.Reason;
    EXPECT_EQ(Reply.ContentType.rfind("text/plain", 0), 0u);
  }
  // Nothing was stored, and since no refusal used up T, the valid query still succeeds with it.
  EXPECT_TRUE(Store.Best(1000, false).empty());
  EXPECT_EQ(Service.HandleQuery(Good).Body, "OK");
}

TEST_F(ScoreServiceTest, FieldsAtTheirLimitsAreAccepted) {
  // 64 bytes is the longest name and country accepted; 65 is refused in the test above.
  const std::string Longest(64, 'n');
  const std::string Emoji = "\xF0\x9F\x9A\x80";  // U+1F680, four bytes
  const struct {
    std::string Name;
    std::string Score;
    std::string Country;
  } Cases[] = {
      {Longest, "0", ""},
      {Emoji + Emoji, "2147483647", Longest},
      {"a b", "007", "C\xC3\xB4te d'Ivoire"},
  };
  // Each case takes its own fresh token.
  for (const auto& C : Cases) {
    const TReply Reply = Service.HandleQuery(
        SubmitQuery(RawPayload("0", C.Name, C.Score, "X", IssueToken(), C.Country)));
    EXPECT_EQ(Reply.Status, 200) << C.Name << ": " << Reply.Body;
  }
  const auto Best = Store.Best(10, false);
  ASSERT_EQ(Best.size(), 3u);
  // Highest first: 2147483647, the largest int32, then "007" stored as 7, then 0 with the 64-byte
  // name.
  EXPECT_EQ(Best[0].Score, 2147483647);
  EXPECT_EQ(Best[0].Name, Emoji + Emoji);
  EXPECT_EQ(Best[1].Score, 7);
  EXPECT_EQ(Best[2].Name, Longest);
}

TEST_F(ScoreServiceTest, AUsedTokenIsRefusedTheSecondTime) {
  const std::string Query = SubmitQuery(BuildScorePayload("Ada", 500, IssueToken(), "UK"));
  EXPECT_EQ(Service.HandleQuery(Query).Body, "OK");
  // Sending the same query again reuses its token, which the first store consumed.
  const TReply Replay = Service.HandleQuery(Query);
  EXPECT_EQ(Replay.Status, 400);
  EXPECT_EQ(Replay.Body, "unknown or already used token");
  EXPECT_EQ(Store.Best(10, false).size(), 1u);
}

TEST_F(ScoreServiceTest, ATokenIsGoodForTenMinutesAfterItsIssue) {
  // Both tokens are issued at the same Now.
  const std::string Early = IssueToken(), Late = IssueToken();
  // TokenLifetime - 1 seconds after issue, a token is still good.
  Now += TScoreService::TokenLifetime - 1;
  IssueToken();  // drops expired tokens, not these
  EXPECT_EQ(Service.HandleQuery(SubmitQuery(BuildScorePayload("InTime", 1, Early, ""))).Body, "OK");
  // Exactly TokenLifetime seconds after issue it has expired: a token is good for times before
  // issue + TokenLifetime only.
  Now += 1;
  const TReply Expired =
      Service.HandleQuery(SubmitQuery(BuildScorePayload("TooLate", 2, Late, "")));
  EXPECT_EQ(Expired.Status, 400);
  // An expired token gets its own reason, apart from an unknown or used one.
  EXPECT_EQ(Expired.Body, "token expired");
  EXPECT_EQ(Shown(), (std::vector<TRow>{{1, "InTime", 1, ""}}));
}

TEST_F(ScoreServiceTest, HostileTextIsEscapedOnThePage) {
  ASSERT_EQ(Submit("<script>alert('x')</script>&\"", 10, "<b>\"&'</b>").Body, "OK");
  const std::string Page = Service.HandleQuery("prg=Zendrik&show&type=0").Body;
  EXPECT_EQ(Page.find("<script>"), std::string::npos);
  EXPECT_EQ(Page.find("<b>"), std::string::npos);
  // RowsOfPage returns cells as they stand in the HTML, so each of < > & " and ' shows as its
  // entity.
  EXPECT_EQ(RowsOfPage(Page),
            (std::vector<TRow>{{1, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;", 10,
                                "&lt;b&gt;&quot;&amp;&#39;&lt;/b&gt;"}}));
}

TEST_F(ScoreServiceTest, ThePageShowsTheBestHundredHighestFirstEqualScoresInOrderOfArrival) {
  // 101 scores in all: "early" and "late" at 5, 98 between 1000 and 1097, and "top" at 2000; the
  // page holds 100.
  EXPECT_EQ(Submit("early", 5).Body, "OK");
  for (int I = 0; I < 98; ++I) ASSERT_EQ(Submit("p" + std::to_string(I), 1000 + I).Body, "OK");
  EXPECT_EQ(Submit("late", 5).Body, "OK");  // ties with "early": rank 101
  EXPECT_EQ(Submit("top", 2000).Body, "OK");

  const auto Rows = Shown();
  ASSERT_EQ(Rows.size(), 100u);
  EXPECT_EQ(Rows[0], (TRow{1, "top", 2000, ""}));
  EXPECT_EQ(Rows[1], (TRow{2, "p97", 1097, ""}));
  EXPECT_EQ(Rows[98], (TRow{99, "p0", 1000, ""}));
  // Equal scores rank by arrival, so "early" is 100th and "late", at rank 101, is left off.
  EXPECT_EQ(Rows[99], (TRow{100, "early", 5, ""}));
}

TEST_F(ScoreServiceTest, PagesOfAHundredAndACountryFilterWithTheirLimits) {
  for (int I = 0; I < 230; ++I) {
    ASSERT_EQ(Submit("p" + std::to_string(I), 1000 - I, I % 2 ? "UK" : "Norge").Body, "OK");
  }
  const auto Page = [&](const std::string& Extra) {
    return Service.HandleQuery("prg=Zendrik&show&type=0" + Extra);
  };
  // Ranks go on from page to page; the last page holds the rest.
  const auto Third = RowsOfPage(Page("&page=3").Body);
  ASSERT_EQ(Third.size(), 30u);
  // Page 1 holds ranks 1 to 100 and page 2 holds 101 to 200, so page 3 starts at 201 with I = 200
  // and score 800.
  EXPECT_EQ(Third.front(), (TRow{201, "p200", 800, "Norge"}));
  EXPECT_EQ(Third.back(), (TRow{230, "p229", 771, "UK"}));
  EXPECT_NE(Page("&page=3").Body.find("page 3 of 3, 230 scores"), std::string::npos);
  // Only one country's, ranked among themselves; the links keep the filter.
  const TReply Uk = Page("&country=UK&page=2");
  const auto UkRows = RowsOfPage(Uk.Body);
  // The UK scores are the 115 odd I, so page 2 holds their ranks 101 to 115, led by the 101st, I =
  // 201 with score 799.
  ASSERT_EQ(UkRows.size(), 15u);
  EXPECT_EQ(UkRows.front(), (TRow{101, "p201", 799, "UK"}));
  // A link on the filtered page keeps country=UK in its query, its '&' written as &amp; in the
  // attribute.
  EXPECT_NE(Uk.Body.find("href=\"/cgi/version.pl?prg=Zendrik&amp;show&amp;type=0&amp;country=UK\""),
            std::string::npos);
  EXPECT_NE(Uk.Body.find("<option value=\"UK\" selected>"), std::string::npos);
  EXPECT_EQ(RowsOfPage(Page("&country=").Body).size(), 100u);  // the form's "all countries"
  EXPECT_TRUE(RowsOfPage(Page("&country=Narnia").Body).empty());
  // Past the last page: the page says so, as a 404.
  const TReply Beyond = Page("&page=4");
  // A page number past the last page is a 404 whose page names the missing page.
  EXPECT_EQ(Beyond.Status, 404);
  EXPECT_NE(Beyond.Body.find("no page 4"), std::string::npos);
  // Numbers only, from 1 to the limit; a country no score could name.
  for (const std::string Bad : {"&page=0", "&page=", "&page=-1", "&page=1e2", "&page=%2B2",
                                "&page=100001", "&page=99999999999999999999", "&page=1&page=2"}) {
    // Zero, empty, negative, an exponent, an escaped plus sign, above 100000, too large for any
    // integer, and a repeated page are each a bad request.
    EXPECT_EQ(Page(Bad).Status, 400) << Bad;
  }
  // 100000 is the largest page number accepted, so it is a 404 past the data, not a 400.
  EXPECT_EQ(Page("&page=100000").Status, 404);
  // A country over 64 bytes, or one with a control character, is refused as in a submission.
  EXPECT_EQ(Page("&country=" + std::string(65, 'a')).Status, 400);
  EXPECT_EQ(Page("&country=%01").Status, 400);
}

TEST_F(ScoreServiceTest, ThePageIsTaggedAndNamesItsOwnFilesWhichAreCachedForAYear) {
  ASSERT_EQ(Submit("Ada", 10).Body, "OK");
  const TReply Page = Service.HandleQuery("prg=Zendrik&show&type=0");
  EXPECT_EQ(Page.ContentType, "text/html; charset=utf-8");
  // no-cache makes clients revalidate the page, which the ETag below serves.
  EXPECT_EQ(Page.CacheControl, "no-cache");
  // The same data gives the same ETag; storing another score changes it.
  EXPECT_EQ(Page.ETag, Service.HandleQuery("prg=Zendrik&show&type=0").ETag);
  ASSERT_EQ(Submit("Bob", 20).Body, "OK");
  EXPECT_NE(Page.ETag, Service.HandleQuery("prg=Zendrik&show&type=0").ETag);
  // Each file the page names is served, typed, for a year; nothing else is.
  const std::regex Named("(?:href|src)=\"(/scores/[^\"]+)\"");
  std::set<std::string> Types;
  for (auto It = std::sregex_iterator(Page.Body.begin(), Page.Body.end(), Named);
       It != std::sregex_iterator(); ++It) {
    const TReply File = Service.StaticFile((*It)[1].str());
    EXPECT_EQ(File.Status, 200) << (*It)[1];
    EXPECT_EQ(File.CacheControl, "public, max-age=31536000, immutable");
    EXPECT_FALSE(File.ETag.empty());
    Types.insert(File.ContentType);
  }
  // The page names just the style sheet and PNG images; the font is named only inside the style
  // sheet.
  EXPECT_EQ(Types, (std::set<std::string>{"text/css; charset=utf-8", "image/png"}));
  // The style sheet names the font beside it.
  std::smatch Prefix;
  ASSERT_TRUE(std::regex_search(Page.Body, Prefix, std::regex("/scores/[0-9a-f]{12}/")));
  // The style sheet names the font by a relative url, so it resolves under the same prefix, where
  // the font is served.
  EXPECT_NE(Service.StaticFile(Prefix.str() + "zendrik.css").Body.find("url(\"crystal.ttf\")"),
            std::string::npos);
  EXPECT_EQ(Service.StaticFile(Prefix.str() + "crystal.ttf").ContentType, "font/ttf");
  // Without the prefix, with a prefix the page did not name, or as a bare directory, no file is
  // served.
  for (const std::string Other :
       {"/scores/zendrik.css", "/scores/000000000000/zendrik.css", "/scores/"}) {
    EXPECT_EQ(Service.StaticFile(Other).Status, 404) << Other;
  }
}

TEST_F(ScoreServiceTest, WritingDirectionControlsInNamesAreShownNotObeyed) {
  // U+202E (right-to-left override) and U+2066 (left-to-right isolate).
  ASSERT_EQ(Submit("a\xE2\x80\xAE"
                   "evil",
                   10, "\xE2\x81\xA6UK")
                .Body,
            "OK");
  const std::string Page = Service.HandleQuery("prg=Zendrik&show&type=0").Body;
  // Only the country choice's value keeps the country as it is, unseen.
  const std::string Shown = std::regex_replace(Page, std::regex("\"[^\"]*\""), "");
  EXPECT_EQ(Shown.find("\xE2\x80\xAE"), std::string::npos);
  EXPECT_EQ(Shown.find("\xE2\x81\xA6"), std::string::npos);
  // In the shown cells each direction control became the replacement character U+FFFD, the rest of
  // the text kept.
  EXPECT_EQ(RowsOfPage(Page), (std::vector<TRow>{{1,
                                                  "a\xEF\xBF\xBD"
                                                  "evil",
                                                  10, "\xEF\xBF\xBDUK"}}));
  // ShownText turns each of the five leading controls into one replacement character and still
  // escapes '<'.
  EXPECT_EQ(ShownText("\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x81\xA9<"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&lt;");
  // Other writing is left as it is.
  EXPECT_EQ(ShownText("\xD8\xA7\xE2\x80\x94\xE2\x81\xA0"), "\xD8\xA7\xE2\x80\x94\xE2\x81\xA0");
}

TEST_F(ScoreServiceTest, AnEmptyTableGivesAPageWithoutRows) {
  const TReply Page = Service.HandleQuery("prg=Zendrik&show&type=0");
  EXPECT_EQ(Page.Status, 200);
  // An empty table still gives a 200 page, with no rows.
  EXPECT_TRUE(RowsOfPage(Page.Body).empty());
}

}  // namespace
}  // namespace zendrik::scores
