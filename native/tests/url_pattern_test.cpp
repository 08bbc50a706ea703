// URL and label patterns against addresses far longer than any real one: a
// hostile page or redirect must get an answer, not exhaust the stack.
#include <gtest/gtest.h>

#include <string>

#include "context/glob.h"
#include "context/url_pattern.h"

namespace veltrano::context {
namespace {

// One address is joined as before, then the run, then after, so a row fixes where the run falls
// while the test parameter fixes its length. The expected result must hold for every length the
// suite is given.
struct LongUrl {
  const char* pattern;
  const char* before;  // the address up to the long run of "a"
  const char* after;
  bool matches;
};

// Ordinary addresses: the results the patterns have always given.
TEST(UrlPatternMatch, ComponentsLiteralsWildcardsAndNamedSegments) {
  struct Row {
    const char* pattern;
    const char* url;
    bool matches;
  };
  const Row rows[] = {
      {"https://api.example.com/v1/:name", "https://api.example.com/v1/chat", true},
      {"https://api.example.com/v1/:name", "https://api.example.com/v1/", false},
      {"https://api.example.com/v1/:name", "https://api.example.com/v1/a/b", false},
      {"https://api.example.com/:a/:b/*", "https://api.example.com/x/y/", true},
      {"https://api.example.com/:a/:b/*", "https://api.example.com/x//", false},
      {"https://api.example.com/v:n/x", "https://api.example.com/v12/x", true},
      {"https://api.example.com:*/*", "https://api.example.com/", true},
      {"https://api.example.com:*/*", "https://api.example.com:8443/", true},
      {"https://api.example.com:8443/*", "https://api.example.com:8443/a", true},
      {"https://api.example.com:8443/*", "https://api.example.com/a", false},
      {"https://api.example.com/a.b+c", "https://api.example.com/a.b+c", true},
      {"https://api.example.com/a.b+c", "https://api.example.com/axb+c", false},
      {"https://api.example.com/a\\*b", "https://api.example.com/a*b", true},
      {"https://api.example.com/a\\*b", "https://api.example.com/axb", false},
      {"https://api.example.com/a\\*b", "https://api.example.com/ab", false},
      {"https://api.example.com/a\\(b\\)", "https://api.example.com/a(b)", true},
      {"https://api.example.com/*?q=1", "https://api.example.com/x?q=1", true},
      {"https://api.example.com/*?q=1", "https://api.example.com/x?q=12", false},
      {"https://api.example.com/*?q=1", "https://api.example.com/x", false},
      {"https://api.example.com/*#top", "https://api.example.com/x#top", true},
      {"https://api.example.com/*#top", "https://api.example.com/x#bottom", false},
      {"https://u:p@api.example.com/*", "https://u:p@api.example.com/x", true},
      {"https://u:p@api.example.com/*", "https://u:q@api.example.com/x", false},
      {"https://api.example.com/*", "https://api.example.com/a%0Ab", true},
      {"https://api.example.com/*", "https://api.example.com/a\nb", false},
      {"*://api.example.com/*", "wss://api.example.com/", true},
      {"http*://api.example.com/*", "https://api.example.com/", true},
      {"http*://api.example.com/*", "ftp://api.example.com/", false},
  };
  for (const Row& row : rows) {
    auto pattern = UrlPattern::compile(row.pattern);
    // ASSERT leaves the test here, before the empty result could be dereferenced below; the EXPECT
    // on the match lets later rows run.
    ASSERT_TRUE(pattern) << row.pattern;
    auto url = split_url(row.url);
    ASSERT_TRUE(url) << row.url;
    EXPECT_EQ(pattern->matches(*url), row.matches) << row.pattern << " vs " << row.url;
  }
  // Unescaped groups and braces, a missing scheme and a final backslash with nothing to escape
  // must fail at compile, not merely match nothing.
  for (const char* refused :
       {"no-scheme", "https://api.example.com/(x)", "https://api.example.com/{x}", "https://api.example.com/x\\"}) {
    EXPECT_FALSE(UrlPattern::compile(refused)) << refused;
  }
}

class PatternOnLongInput : public testing::TestWithParam<std::size_t> {};

TEST_P(PatternOnLongInput, UrlPatternsAnswer) {
  // Parentheses pick the constructor that repeats a character; braces would be read as a list of
  // characters.
  const std::string run(GetParam(), 'a');
  // The rows move the run through host, port, path, query and fragment. Where the mismatch comes
  // after the run, as with "/more" or the final newline, the matcher can't refuse early. The port
  // row also needs split_url to accept a port made of letters.
  const LongUrl rows[] = {
      {"https://api.example.com/*", "https://api.example.com/v1?q=", "", true},
      {"https://api.example.com/*", "https://api.example.com/", "/x", true},
      {"https://api.example.com/*", "https://api.example.com/#", "", true},
      {"https://api.example.com/*", "https://", ".example.com/", false},
      {"https://api.example.com/*", "https://api.example.com/?", "\n", false},
      {"https://*.example.com/*", "https://", ".example.com/v1", true},
      {"https://api.example.com/items/:id", "https://api.example.com/items/", "", true},
      {"https://api.example.com/items/:id", "https://api.example.com/items/", "/more", false},
      {"https://api.example.com/:seg/x", "https://api.example.com/", "/x", true},
      {"https://api.example.com:*/*", "https://api.example.com:", "/", true},
      {"https://api.example.com/*?q=*b", "https://api.example.com/v1?q=", "", false},
      {"https://api.example.com/*?q=*b", "https://api.example.com/v1?q=", "b", true},
  };
  for (const LongUrl& row : rows) {
    auto pattern = UrlPattern::compile(row.pattern);
    ASSERT_TRUE(pattern) << row.pattern;
    auto url = split_url(row.before + run + row.after);
    ASSERT_TRUE(url) << row.pattern;
    // The run is shown as an ellipsis, since a failure would otherwise print up to a million
    // characters.
    EXPECT_EQ(pattern->matches(*url), row.matches) << row.pattern << " vs " << row.before << "…" << row.after;
  }
}

TEST_P(PatternOnLongInput, LabelGlobsAnswer) {
  const std::string run(GetParam(), 'a');
  struct Row {
    const char* pattern;
    // Owns its text, because run + "b" is a temporary that a plain pointer would outlive.
    std::string text;
    bool matches;
  };
  // "*a*a*b" is the costly row: 50,000 letters offer about 1.25 billion ways to place its two a's,
  // and none finds a final b.
  const Row rows[] = {{"main", run, false},   {"*", run, true},        {"*b", run, false},
                      {"*a*a*b", run, false}, {"a*", run + "b", true}, {"[a]*?", run, true}};
  for (const Row& row : rows) {
    auto glob = Glob::compile(row.pattern);
    ASSERT_TRUE(glob) << row.pattern;
    EXPECT_EQ(glob->matches(row.text), row.matches) << row.pattern;
  }
}

// Both tests run at each length. At 1,048,576 characters, recursion using even 16 bytes of stack
// per character would need 16 MiB.
INSTANTIATE_TEST_SUITE_P(Lengths, PatternOnLongInput, testing::Values(50'000, 1 << 20));

}  // namespace
}  // namespace veltrano::context
