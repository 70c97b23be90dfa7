// Parsing vantrel-cli's command line.
#include "cli_options.h"

#include <gtest/gtest.h>

#include "japanese_messages.h"

#include <set>
#include <vector>

namespace {

// Feeds argument lists to ParseCliOptions row by row and checks what comes back. The returned
// CliAction is compared first; after that, accepted lines are folded by Summary into one line of
// settings, and refused lines are searched for a telling piece of the error text. Each row starts
// with fresh options and a fresh error string, so no row depends on an earlier one. The last test
// reads the option table instead and holds it against the help text, so that a row without its
// help line fails.
CliAction Parse(std::vector<std::string_view> args, CliOptions& options, std::string& error) {
    return ParseCliOptions(args, options, error);
}

// Every setting of a parsed request on one line, so that a table row reads
// as what the command line asked for.
std::string Summary(const CliOptions& o) {
    // The output comes from OutputPathFor, not from a stored field, so the rows also cover the
    // derived names: "report.pdf" without -o gives "report.pdf_QRCODE.bmp", and input "-" gives
    // "-".
    std::string s = "in=" + o.inputPath + " out=" + OutputPathFor(o);
    s += " type=" + std::string(NameOf(o.type).name);
    // The level is an index into "LMQH", so 0 prints L and 3 prints H; it must stay within 0 to 3.
    s += " l=" + std::string(1, "LMQH"[o.level]);
    s += " v=" + std::to_string(o.version) + " s=" + std::to_string(o.moduleSize);
    s += " m=" + std::to_string(o.margin) + " dpi=" + std::to_string(o.dpi);
    // -1 stands for the automatic choice: the row with "--mask 3 --mask auto" expects mask=-1.
    s += " mask=" + std::to_string(o.maskPattern);
    // The optional words appear only when set and always in the order lha, name, verify. An
    // expected line must keep that order however the arguments were ordered.
    if (o.lhaPacking) {
        s += " lha";
    }
    if (!o.memberName.empty()) {
        s += " name=" + o.memberName;
    }
    if (o.verify) {
        s += " verify";
    }
    return s;
}

// Since a summary shows every setting above, a row also proves that options it doesn't mention
// keep their defaults: l=L, v=1, s=2, m=4, dpi=0 and mask=-1.
TEST(CliOptions, ShortLongAttachedSeparateAndGroupedFormsInAnyOrder) {
    // The arguments are views, not copies; the string literals they point to live as long as the
    // program. An empty expected string marks a row that must be refused.
    const struct {
        std::vector<std::string_view> args;
        std::string expected;
    } cases[] = {
        // Nothing but the input: the dialog's first selections, named after the input.
        {{"report.pdf"},
         "in=report.pdf out=report.pdf_QRCODE.bmp type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-o", "out.bmp", "-l", "H", "-v", "40", "-s", "20", "in"},
         "in=in out=out.bmp type=BMP l=H v=40 s=20 m=4 dpi=0 mask=-1"},
        {{"in", "-oout.bmp", "-lq", "-v7", "-s1", "--mask=0", "--verify"},
         "in=in out=out.bmp type=BMP l=Q v=7 s=1 m=4 dpi=0 mask=0 verify"},
        {{"--output=out.bmp", "--level=M", "--symversion=9", "--size=3", "in"},
         "in=in out=out.bmp type=BMP l=M v=9 s=3 m=4 dpi=0 mask=-1"},
        {{"--output", "out.bmp", "--level", "m", "--symversion", "9", "--size", "3", "in"},
         "in=in out=out.bmp type=BMP l=M v=9 s=3 m=4 dpi=0 mask=-1"},
        {{"--type=png", "--margin=0", "--dpi=300", "--mask=5", "--lha", "--verify",
          "--output=o.png", "in"},
         "in=in out=o.png type=PNG l=L v=1 s=2 m=0 dpi=300 mask=5 lha verify"},
        {{"-tSVG", "-m", "40", "--dpi", "10000", "in"},
         "in=in out=in_QRCODE.svg type=SVG l=L v=1 s=2 m=40 dpi=10000 mask=-1"},
        {{"-o", "x.PNG", "in"}, "in=in out=x.PNG type=PNG l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-o", "x.svg", "-t", "bmp", "in"},  // a type given wins over the extension
         "in=in out=x.svg type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-", "-t", "utf8"}, "in=- out=- type=UTF8 l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"in", "-t", "ANSI"}, "in=in out=- type=ANSI l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-"}, "in=- out=- type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-", "-o", "f.bmp"}, "in=- out=f.bmp type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-", "--lha", "--name=notes.tar", "-o", "n.png"},
         "in=- out=n.png type=PNG l=L v=1 s=2 m=4 dpi=0 mask=-1 lha name=notes.tar"},
        {{"--mask", "7", "--lha", "-l", "m", "in"},
         "in=in out=in_QRCODE.bmp type=BMP l=M v=1 s=2 m=4 dpi=0 mask=7 lha"},
        {{"--mask", "3", "--mask", "auto", "-l", "Q", "-lL", "in"},  // the last one counts
         "in=in out=in_QRCODE.bmp type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-o", "-l", "in"},  // a value is taken as it stands, even when it looks like an option
         "in=in out=-l type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-o", "--", "in"}, "in=in out=-- type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"--", "-l"}, "in=-l out=-l_QRCODE.bmp type=BMP l=L v=1 s=2 m=4 dpi=0 mask=-1"},
        {{"-s", "3", "--", "-x"}, "in=-x out=-x_QRCODE.bmp type=BMP l=L v=1 s=3 m=4 dpi=0 mask=-1"},
        {{"in", "--", "-", "--"}, ""},  // after "--" a second "--" is an operand, beside "-"
    };
    for (const auto& c : cases) {
        // Rows have no names, so a failure is told apart by its printed argument list.
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliOptions options;
        std::string error;
        // A refused line has no settings worth comparing, so the row ends before Summary is
        // reached.
        if (c.expected.empty()) {
            EXPECT_EQ(Parse(c.args, options, error), CliAction::UsageError);
            continue;
        }
        // ASSERT leaves the whole test at the first line refused by mistake, because its options
        // may be only partly filled in. The rows after it are then not run.
        ASSERT_EQ(Parse(c.args, options, error), CliAction::Generate) << error;
        EXPECT_EQ(Summary(options), c.expected);
    }
}

// Every row must be refused, and for the right reason: the piece it looks for is usually the
// quoted bad value, the option's name or a part of the message that belongs to one rule.
TEST(CliOptions, BadOptionsAndValuesAreUsageErrorsThatSayWhat) {
    // Kept for the whole test, as many of the expected pieces below are Japanese text.
    const JapaneseMessages japanese;
    // A row below holds only a view of this string, so it has to be declared before the table and
    // outlive it.
    const std::string longName(256, 'n');  // one byte more than a file name may have
    // The quotation marks inside a piece matter: "\"5x\"" shows that the whole value is reported
    // and not just the 5, and "\" 2\"" that the leading space is kept.
    const struct {
        std::vector<std::string_view> args;
        std::string says;
    } cases[] = {
        {{}, "入力ファイルが指定されていません"},
        {{"a", "-"}, "標準入力 (-) は入力が一つのときだけ使えます"},
        {{"a", "b", "--split"}, "--split の入力は一つです"},
        {{"a", "b", "-o", "-"}, "複数の入力を標準出力"},
        // An extension of a type the tool does not write; -t says what goes in.
        {{"-o", "b.jpg", "in"}, ".jpg のファイルは書き出せません"},
        {{"-o", "scan.PDF", "in"}, ".PDF のファイルは書き出せません"},
        {{"--split", "-o", "set.gif", "in"}, ".gif"},
        // Options that mean nothing in the mode chosen are named.
        {{"-d", "-s", "3", "x.png"}, "--size は復元"},
        {{"-d", "--level", "H", "x.png"}, "--level は復元"},
        {{"--info", "-t", "PNG", "x.png"}, "--type は復元"},
        {{"-d", "--text", "x", "x.png"}, "--text は復元"},
        {{"--info", "-q", "x.png"}, "--quiet は --info"},
        {{"--dpi", "300", "-t", "UTF8", "in"}, "--dpi は UTF8 と ANSI"},
        {{"-s", "4", "-t", "ansi", "in"}, "--size は UTF8 と ANSI"},
        {{"--dpi", "300", "-", "-o", "-", "-t", "utf8"}, "--dpi"},
        // --text takes the place of a file; a run's JSON needs the standard output.
        {{"--text", "hi", "in"}, "--text は INPUT の代わりです"},
        {{"--json", "-"}, "--json は -o - と一緒には使えません"},
        {{"--json", "--text", "hi"}, "--json は -o - と一緒には使えません"},
        {{""}, "入力ファイル名が空です"},
        {{"-l", "X", "in"}, "\"X\""},
        {{"-l", "LM", "in"}, "\"LM\""},
        {{"--level=", "in"}, "\"\""},
        {{"-v", "0", "in"}, "\"0\""},
        {{"-v", "41", "in"}, "\"41\""},
        {{"--symversion", "-1", "in"}, "\"-1\""},
        {{"-v", "+5", "in"}, "\"+5\""},
        {{"-v", "5x", "in"}, "\"5x\""},
        {{"-v", "0000000000000000000005", "in"}, "型番"},
        {{"-s", "0", "in"}, "\"0\""},
        {{"--size=21", "in"}, "\"21\""},
        {{"-s", " 2", "in"}, "\" 2\""},
        {{"--mask", "8", "in"}, "\"8\""},
        {{"--mask", "-1", "in"}, "\"-1\""},
        {{"--mask", "Auto", "in"}, "\"Auto\""},
        {{"--mask=", "in"}, "マスク"},
        {{"-o", "", "in"}, "出力ファイル名が空です"},
        {{"--output=", "in"}, "出力ファイル名が空です"},
        {{"in", "-o"}, "--output"},  // a value missing at the end
        {{"in", "--mask"}, "--mask"},
        {{"-x", "in"}, "\"-x\""},
        {{"-hx", "in"}, "\"-x\""},
        {{"--lev=L", "in"}, "\"--lev=L\""},  // no abbreviations
        {{"--Level=L", "in"}, "\"--Level=L\""},
        {{"--verify=yes", "in"}, "--verify"},
        {{"---", "in"}, "\"---\""},
        {{"-t", "GIF", "in"}, "\"GIF\""},
        {{"-", "--lha", "--name", "../x"}, "\"../x\""},
        {{"-", "--lha", "--name", "a/b"}, "\"a/b\""},
        {{"-", "--lha", "--name", ".."}, "\"..\""},
        {{"-", "--lha", "--name", "."}, "\".\""},
        {{"-", "--lha", "--name="}, "\"\""},
        {{"-", "--lha", "--name", "say\"hi"}, "say"},
        {{"-", "--lha", "--name", longName}, "nnnn"},
        {{"-", "--name", "x"}, "--name"},            // without --lha
        {{"in", "--lha", "--name", "x"}, "--name"},  // a file keeps its own name
        {{"--type=", "in"}, "\"\""},
        {{"-m", "41", "in"}, "\"41\""},
        {{"--dpi=0", "in"}, "\"0\""},
        {{"--dpi", "10001", "in"}, "\"10001\""},
        {{"--verify", "-t", "SVG", "in"}, "--verify"},  // read back only as an image file
        {{"--verify", "-"}, "--verify"},  // standard input: the image goes to standard output
        {{"--verify", "-o", "-", "in"}, "--verify"},
        {{"--split", "--recovery", "17", "in"}, "\"17\""},
        {{"--split", "--recovery=-1", "in"}, "\"-1\""},
        {{"--split", "--max-version", "0", "in"}, "\"0\""},
        {{"--split", "--max-version=41", "in"}, "\"41\""},
        {{"--recovery", "2", "in"}, "--recovery と --max-version は --split と一緒に"},
        {{"--max-version", "20", "in"}, "--recovery と --max-version は --split と一緒に"},
        {{"--split", "-v", "21", "--max-version", "20", "in"},
         "-v の型番 21 が --max-version の 20 を超えています"},
        {{"-d", "--recovery", "1", "x.png"}, "復元 (-d, --restore) と一緒には使えません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliOptions options;
        std::string error;
        // EXPECT lets the loop go on, so one run lists every row that went wrong.
        EXPECT_EQ(Parse(c.args, options, error), CliAction::UsageError);
        // A new row needs a piece that isn't empty: find("") succeeds at position 0 in any text
        // and would check nothing.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Asking for help doesn't end the parsing: "-h -l X" is still a usage error because of the X.
// Where -V and then -h are given, apart or grouped as "-Vh", help is expected. After "--", "-h" is
// just an input name.
TEST(CliOptions, HelpAndVersionNeedNoInputButValuesMustStillBeRight) {
    const struct {
        std::vector<std::string_view> args;
        CliAction action;
    } cases[] = {
        {{"-h"}, CliAction::ShowHelp},
        {{"--help"}, CliAction::ShowHelp},
        {{"-V"}, CliAction::ShowVersion},
        {{"--version"}, CliAction::ShowVersion},
        {{"in", "-V", "-h"}, CliAction::ShowHelp},
        {{"-Vh"}, CliAction::ShowHelp},
        {{"a", "b", "--help"}, CliAction::ShowHelp},
        {{"-h", "-l", "X"}, CliAction::UsageError},
        {{"--", "-h"}, CliAction::Generate},  // a file named -h
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.args, options, error), c.action) << error;
    }
}

TEST(CliOptions, EveryOptionHasOneRowAndOneHelpLine) {
    const std::string help = CliHelpText();
    // Long names go in bare and short ones with their dash, so a short 'x' could not clash with a
    // long name "x".
    std::set<std::string> names;
    for (const CliOptionRow& row : CliOptionTable()) {
        // insert reports false in second when the name is already there, which is how a duplicate
        // row shows up.
        EXPECT_TRUE(names.insert(std::string(row.longName)).second) << row.longName;
        // '\0' means the option has no short form. Without this check, two such rows would both
        // insert a dash followed by a NUL and be taken for duplicates.
        if (row.shortName != '\0') {
            // The braces build a string of two characters. With parentheses, '-' would be read as
            // a count, giving 45 copies of the letter in ASCII.
            EXPECT_TRUE(names.insert(std::string{'-', row.shortName}).second) << row.shortName;
        }
        std::string line = "--";
        line.append(row.longName);
        if (!row.valueName.empty()) {
            line.append(" ").append(row.valueName);
        }
        // The two spaces are the gap after the option's column. They keep "--lha" from matching
        // where another option's text merely mentions it, and the help layout must keep a gap at
        // least that wide.
        const std::size_t at = help.find(line + "  ");
        // The position found is where the next search starts, so the test can't go on without it.
        ASSERT_NE(at, std::string::npos) << line;
        // Searching from the option's line skips the same words earlier in the help. The newline
        // requires the row's text to run to the end of its line, so words added after it in the
        // help alone would fail.
        EXPECT_NE(help.find(std::string(row.help) + "\n", at), std::string::npos) << line;
    }
}

}  // namespace
