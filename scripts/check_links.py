#!/usr/bin/env python3
"""Checks that every relative link and anchor in README.md and docs/**/*.md leads somewhere.

A link to a file must name a file or folder of the repository; a link with #anchor into a
Markdown file must name a heading of that file by the slug GitHub gives it (or an HTML id).
Links with a scheme (https:, mailto:) are not followed. Exits 1 and names each broken link.

    scripts/check_links.py             check the repository this script belongs to
    scripts/check_links.py ROOT        check another checkout
"""
import html
import os
import re
import sys
import unicodedata
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX_HEADING = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_UNDERLINE = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
HTML_ID = re.compile(r"""<[A-Za-z][^>]*?\s(?:id|name)\s*=\s*["']([^"']+)["']""")
HTML_LINK = re.compile(r"""<(?:a|img|source)\b[^>]*?\s(?:href|src)\s*=\s*["']([^"']+)["']""", re.I)
REFERENCE_DEF = re.compile(r"^ {0,3}\[[^\]]+\]:[ \t]*(<[^>]*>|\S+)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:|^//")


def slug_base(heading):
    """The anchor GitHub gives a heading's text before duplicates are numbered."""
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", "", heading)        # images leave no text
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)          # a link leaves its text
    text = re.sub(r"(`+)(.*?)\1", r"\2", text)                    # code keeps its content
    text = re.sub(r"<[^>]+>", "", text)                           # tags go
    text = re.sub(r"(?<![\w])_(.+?)_(?![\w])", r"\1", text)       # _emphasis_
    text = html.unescape(text).lower()
    kept = []
    for c in text:
        cat = unicodedata.category(c)
        if c in " -" or cat[0] in "LNM" or cat == "Pc":
            kept.append("-" if c == " " else c)
    return "".join(kept)


def strip_code_spans(block):
    """Blanks inline code (which may run over line breaks) so links in it are not read."""
    return re.sub(r"(`+)(.+?)(?<!`)\1(?!`)",
                  lambda m: re.sub(r"[^\n]", " ", m.group(0)), block, flags=re.S)


def inline_destinations(text):
    """(offset, destination) of each [text](destination) and ![alt](destination)."""
    found = []
    i = 0
    while True:
        i = text.find("](", i)
        if i < 0:
            return found
        start = i + 2
        if start < len(text) and text[start] == "<":
            end = text.find(">", start)
            if end < 0:
                i = start
                continue
            found.append((start, text[start + 1:end]))
            i = end
            continue
        depth, j = 0, start
        while j < len(text) and not text[j].isspace():
            if text[j] == "(":
                depth += 1
            elif text[j] == ")":
                if depth == 0:
                    break
                depth -= 1
            j += 1
        if j > start:
            found.append((start, text[start:j]))
        i = j


def parse(text):
    """The anchors a Markdown text defines and the links it makes, as (line, destination)."""
    anchors, links, seen = set(), [], {}

    def add_heading(raw):
        base = slug_base(raw)
        slug, n = base, seen.get(base, 0)
        while slug in seen or slug in anchors:
            n += 1
            slug = "%s-%d" % (base, n)
        seen[base] = n
        seen.setdefault(slug, 0)
        anchors.add(slug)

    lines = text.split("\n")
    fence = None
    block, block_start = [], 0

    def flush():
        if not block:
            return
        joined = strip_code_spans("\n".join(block))
        for offset, dest in inline_destinations(joined):
            links.append((block_start + joined.count("\n", 0, offset), dest))
        for k, line in enumerate(joined.split("\n")):
            for m in HTML_LINK.finditer(line):
                links.append((block_start + k, m.group(1)))
            for m in HTML_ID.finditer(line):
                anchors.add(m.group(1))
            m = REFERENCE_DEF.match(line)
            if m:
                links.append((block_start + k, m.group(1).strip("<>")))

    for number, line in enumerate(lines, 1):
        if fence:
            if re.match(r"^ {0,3}" + re.escape(fence[0]) + "{%d,}[ \t]*$" % len(fence), line):
                fence = None
            continue
        m = FENCE.match(line)
        if m:
            flush()
            block = []
            fence = m.group(1)
            continue
        if not line.strip():
            flush()
            block = []
            continue
        m = ATX_HEADING.match(line)
        if m:
            flush()
            block = []
            add_heading(m.group(2) or "")
            block, block_start = [line], number
            flush()
            block = []
            continue
        if block and SETEXT_UNDERLINE.match(line) and "|" not in block[-1] and \
                not re.match(r"^ {0,3}([-*+]|\d+[.)])[ \t]", block[0]):
            add_heading(" ".join(l.strip() for l in block))
            flush()
            block = []
            continue
        if not block:
            block_start = number
        block.append(line)
    flush()
    return anchors, links


def check(files, exists, is_markdown_file, read):
    """Broken links of `files` (paths relative to the root, '/'-separated) as messages."""
    anchors = {}

    def anchors_of(path):
        if path not in anchors:
            anchors[path] = parse(read(path))[0]
        return anchors[path]

    problems = []
    for path in files:
        _, links = parse(read(path))
        base = os.path.dirname(path)
        for line, dest in links:
            if SCHEME.match(dest):
                continue
            target, _, anchor = dest.partition("#")
            target = urllib.parse.unquote(target.split("?", 1)[0])
            anchor = urllib.parse.unquote(anchor)
            where = "%s:%d: %s" % (path, line, dest)
            if target:
                joined = target.lstrip("/") if target.startswith("/") else os.path.join(base, target)
                resolved = os.path.normpath(joined)
                if resolved == ".." or resolved.startswith("../"):
                    problems.append(where + ": leads outside the repository")
                    continue
                if not exists(resolved):
                    problems.append(where + ": no such file")
                    continue
            else:
                resolved = path
            if anchor and is_markdown_file(resolved) and anchor not in anchors_of(resolved):
                problems.append(where + ": no heading or id \"%s\" in %s" % (anchor, resolved))
    return problems


def markdown_files(root):
    found = ["README.md"] if os.path.isfile(os.path.join(root, "README.md")) else []
    for folder, dirs, names in os.walk(os.path.join(root, "docs")):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(".md"):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def check_tree(root):
    def read(path):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            return f.read()
    return check(markdown_files(root),
                 lambda p: os.path.exists(os.path.join(root, p)),
                 lambda p: p.endswith(".md") and os.path.isfile(os.path.join(root, p)),
                 read)


# The slugs GitHub gives these headings, and what the checker must say of small documents:
# run before every check, so that a judge gone wrong cannot pass broken links.
SLUG_CASES = [
    ("What the canvas draws, and its limits", "what-the-canvas-draws-and-its-limits"),
    ("What `./test` costs", "what-test-costs"),
    ("Rasters: librsvg and the web engine", "rasters-librsvg-and-the-web-engine"),
    ("The update check's replies", "the-update-checks-replies"),
    ("C++20 & Qt 6.4", "c20--qt-64"),
    ("snake_case and _emphasis_", "snake_case-and-emphasis"),
    ("Ünïcode Straße", "ünïcode-straße"),
    ("[A link](other.md) in a heading", "a-link-in-a-heading"),
    ("Emoji 🎨 palette", "emoji--palette"),
    ("File ▸ Export… (Ctrl+Shift+E)", "file--export-ctrlshifte"),
    ("  spaced  ", "spaced"),
]

FIXTURES = {
    "README.md": "# Norv\n\n## Run\n\n## Run\n\nSee [a](docs/a.md#part-two), [b](#run-1).\n",
    "docs/a.md": "# A\n\n## Part two\n\nSetext title\n------------\n\n<a id=\"kept\"></a>\n"
                 "```\n[in a fence](missing.md)\n```\n\n`[in code](missing.md)` and `a\n"
                 "[split code](missing.md)` stay unread.\n\n![pic](../img/p.png) "
                 "[self](#setext-title) [id](#kept) [up](../README.md#run-1)\n"
                 "[web](https://example.com/x.md#nothing) [file](../main.cpp#L3)\n",
    "img/p.png": "",
    "main.cpp": "",
}

BROKEN = [
    ("[x](docs/none.md)", "no such file"),
    ("[x](docs/a.md#part-three)", "no heading or id \"part-three\""),
    ("[x](#run-2)", "no heading or id \"run-2\""),
    ("[x](#Run)", "no heading or id \"Run\""),
    ("![x](img/q.png)", "no such file"),
    ("[x](../outside.md)", "leads outside the repository"),
    ("[x]: docs/gone.md", "no such file"),
    ('<img src="img/none.png">', "no such file"),
    ("[x](<docs/a b.md>)", "no such file"),
]


def self_test():
    failures = []
    for heading, want in SLUG_CASES:
        got = slug_base(heading.strip())
        if got != want:
            failures.append("slug of %r: %r, expected %r" % (heading, got, want))

    def run(files):
        dirs = {os.path.dirname(p) for p in files}
        return check(sorted(p for p in files if p.endswith(".md")),
                     lambda p: p in files or p in dirs,
                     lambda p: p.endswith(".md") and p in files,
                     lambda p: files[p])

    problems = run(FIXTURES)
    if problems:
        failures.append("sound fixtures reported broken: %s" % problems)
    for text, reason in BROKEN:
        files = dict(FIXTURES)
        files["README.md"] += "\n" + text + "\n"
        problems = run(files)
        if len(problems) != 1 or reason not in problems[0]:
            failures.append("%r: expected one problem with %r, got %s" % (text, reason, problems))
    return failures


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failures = self_test()
    if failures:
        print("check_links.py: its own cases fail:", *failures, sep="\n  ", file=sys.stderr)
        return 2
    files = markdown_files(root)
    problems = check_tree(root)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("%d broken link(s) in README.md and docs/" % len(problems), file=sys.stderr)
        return 1
    print("links: %d Markdown files, every relative link and anchor leads somewhere" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
