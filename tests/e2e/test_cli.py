"""The command line of the real program under Wine: help, mistakes, language choice, how output
looks when it is redirected, and the wait for Enter when the program has a console of its own."""
import tempfile
import unittest

import winerun

USAGE = {
    "cs": (
        "Použití: vadrelo-agent [volby]\r\n"
        "  -debug\r\n"
        "      vypisovat podrobnosti pro technika\r\n"
        "  -lang cs|sk\r\n"
        "      jazyk zprávy: cs nebo sk (výchozí podle jazyka Windows)\r\n"
        "  -no-browser\r\n"
        "      neotvírat zprávu v internetovém prohlížeči\r\n"
        "  -offline\r\n"
        "      jen zkontrolovat a uložit nebo vypsat výsledky, nic neodesílat\r\n"
        "  -out file.json\r\n"
        "      uložit výsledky kontroly také do tohoto souboru (JSON)\r\n"
        "  -server http://...\r\n"
        "      adresa služby (http:// nebo https://)\r\n"
        "  -version\r\n"
        "      vypsat verzi a skončit\r\n"
    ),
    "sk": (
        "Použitie: vadrelo-agent [voľby]\r\n"
        "  -debug\r\n"
        "      vypisovať podrobnosti pre technika\r\n"
        "  -lang cs|sk\r\n"
        "      jazyk správy: cs alebo sk (predvolený podľa jazyka Windows)\r\n"
        "  -no-browser\r\n"
        "      neotvárať správu v internetovom prehliadači\r\n"
        "  -offline\r\n"
        "      iba skontrolovať a uložiť alebo vypísať výsledky, nič neodosielať\r\n"
        "  -out file.json\r\n"
        "      uložiť výsledky kontroly aj do tohto súboru (JSON)\r\n"
        "  -server http://...\r\n"
        "      adresa služby (http:// alebo https://)\r\n"
        "  -version\r\n"
        "      vypísať verziu a skončiť\r\n"
    ),
}
DETAIL = {"cs": "Podrobnost pro technika: %s\r\n", "sk": "Podrobnosť pre technika: %s\r\n"}
BAD_LANG = {
    "cs": "Neznámý jazyk „%s“. Použijte cs nebo sk.\r\n",
    "sk": "Neznámy jazyk „%s“. Použite cs alebo sk.\r\n",
}
BAD_SERVER_SK = "Adresa služby „%s“ nie je platná. Má sa začínať http:// alebo https://.\r\n"

SLOVAK_LOCALE = {"LANG": "sk_SK.UTF-8", "LC_ALL": "sk_SK.UTF-8"}


def simple(s):
    """Punctuation as the printer writes it before Windows 10 (Wine's default prefix is Windows 7)."""
    for typographic, ascii in (("„", '"'), ("“", '"'), ("…", "..."), ("–", "-")):
        s = s.replace(typographic, ascii)
    return s


def text(s):
    return s.encode("utf-8")


class CommandLine(unittest.TestCase):
    def run_agent(self, args, env=None):
        return winerun.run_agent(args, env=env)

    def assertRun(self, args, code, stdout, env=None):
        r = self.run_agent(args, env)
        self.assertEqual(r.stdout, text(stdout), r)
        self.assertEqual(r.stderr, b"", r)
        self.assertEqual(r.code, code, r)
        return r

    def test_help_prints_the_listing_and_exits_0(self):
        for args in (["-h"], ["-help"], ["--help"], ["-offline", "-h"]):
            with self.subTest(args=args):
                self.assertRun(args, 0, USAGE["cs"])

    def test_undefined_flag(self):
        self.assertRun(["-x"], 2, DETAIL["cs"] % "flag provided but not defined: -x" + USAGE["cs"])

    def test_flag_mistakes(self):
        cases = [
            (["foo"], 'unexpected argument "foo"'),
            (["-offline", "foo", "-x"], 'unexpected argument "foo"'),
            (["--", "-x"], 'unexpected argument "-x"'),
            (["-out"], "flag needs an argument: -out"),
            (["-debug=maybe"], 'invalid boolean value "maybe" for -debug: parse error'),
            (["žluť ok"], 'unexpected argument "žluť ok"'),
            (["žluť"], 'unexpected argument "žluť"'),
        ]
        for args, detail in cases:
            with self.subTest(args=args):
                self.assertRun(args, 2, DETAIL["cs"] % detail + USAGE["cs"])

    def test_version_with_a_value_is_not_the_version_request(self):
        # The parser takes -version=true and the run goes on, here up to the language check.
        self.assertRun(["-version=true", "-lang", "en"], 2, simple(BAD_LANG["cs"] % "en"))

    def test_unknown_language_in_the_windows_language(self):
        self.assertRun(["-lang", "en"], 2, simple(BAD_LANG["cs"] % "en"))
        self.assertRun(["-lang", "en"], 2, simple(BAD_LANG["sk"] % "en"), env=SLOVAK_LOCALE)

    def test_language_value_is_trimmed_and_lower_cased(self):
        # The online run rejects the address in the chosen language before anything else.
        self.assertRun(["-lang= SK ", "-server", "bogus"], 2, simple(BAD_SERVER_SK % "bogus"))

    def test_slovak_windows_gives_provisional_slovak(self):
        self.assertRun(["-x"], 2, DETAIL["sk"] % "flag provided but not defined: -x" + USAGE["sk"],
                       env=SLOVAK_LOCALE)

    def test_redirected_output_has_no_colour_codes_and_crlf(self):
        r = self.run_agent(["-x"])
        self.assertNotIn(b"\x1b", r.stdout)
        self.assertEqual(r.stdout.count(b"\n"), r.stdout.count(b"\r\n"), r.stdout)
        self.assertNotIn(b"\r\r", r.stdout)
        self.assertTrue(r.stdout.endswith(b"\r\n"))

    def test_redirected_run_does_not_wait_for_enter(self):
        # No console window of its own: the program must end without input.
        r = winerun.run_agent(["-x"], timeout=60, stdin=b"")
        self.assertEqual(r.code, 2)


class Punctuation(unittest.TestCase):
    """Windows 10 and 11 consoles keep the catalogue's typographic characters."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = winerun.new_prefix("cli-win10")
        winerun.wine(cls.prefix, "winecfg", "-v", "win10")

    def test_windows_10_keeps_typographic_quotes(self):
        r = winerun.run_agent(["-lang", "en"], prefix=self.prefix)
        self.assertEqual((r.stdout, r.stderr, r.code), (text(BAD_LANG["cs"] % "en"), b"", 2))

    def test_windows_7_simplifies(self):
        r = winerun.run_agent(["-lang", "„x“…"])
        self.assertEqual((r.stdout, r.code), (text(simple(BAD_LANG["cs"] % "„x“…")), 2))


PROMPT_CS = text("Stiskněte klávesu Enter a okno se zavře.")


class ConsoleWindow(unittest.TestCase):
    def test_own_console_waits_for_enter_also_on_a_mistake(self):
        out, code = winerun.run_on_console(["-lang", "en"], press_enter_after=PROMPT_CS)
        self.assertEqual(code, 2, out)
        self.assertIn(PROMPT_CS, out)
        self.assertIn(b"\x1b[91m" + text("Neznámý jazyk"), out)  # Bad is bright red on a console
        self.assertIn(b"\x1b[90m" + PROMPT_CS, out)  # the prompt is Dim

    def test_own_console_keeps_waiting_without_enter(self):
        out, code = winerun.run_on_console(["-x"], timeout=5)
        self.assertIsNone(code, out)
        self.assertIn(PROMPT_CS, out)

    def test_messages_stay_readable_when_the_document_is_redirected(self):
        # The document goes to a file, the messages to the console through standard error.
        with tempfile.TemporaryFile() as doc:
            out, code = winerun.run_on_console(["-offline", "-lang", "cs"], via_cmd=True, timeout=240, stdout=doc)
            doc.seek(0)
            raw = doc.read()
        self.assertEqual(code, 0, out)
        self.assertIn(text("Kontrola je hotová. Nic se nikam neodeslalo."), out)
        self.assertIn(text("Základní údaje o počítači"), out)
        self.assertTrue(raw.startswith(b'{\n  "schema_version": 1,\n'), raw[:60])
        self.assertNotIn(b"Kontrola", raw)

    def test_shared_console_does_not_wait(self):
        # cmd and the console can take half a minute to start on a loaded machine; a program
        # that waits for Enter still never ends within the limit.
        out, code = winerun.run_on_console(["-lang", "en"], via_cmd=True, timeout=120)
        self.assertEqual(code, 2, out)
        self.assertNotIn(PROMPT_CS, out)


if __name__ == "__main__":
    unittest.main()
