"""The fewest bytes any encoding could take to bring a terminal from one screen to the next:
a lower bound, for bench/terminal_bench.py to print beside the bytes the program sent. Two
bounds: with the standard sequences alone, and with kitty's extensions too.

What an encoding may use, standard: the terminal's standard sequences that the terminals the
program accepts all understand, at the defaults they start with:
  moves      CUP (CSI r;c H), CHA, VPA, CUF/CUB/CUU/CUD (CSI n C/D/A/B), CBT, CNL/CPL, NEL,
             RI, CR, LF (never on the last row), BS, HT (stops every 8 columns), writing an
             unchanged character again, and the wrap after the last column; each sequence
             with its parameters as short as they can be (a 1 left out)
  colours    SGR with the 16 colours' numbers and blink (5, 25), any number of them in one
             (the terminal's default colours are not the palette's, so SGR 0 never helps)
  characters each changed cell written once, in its final colours (never drawn wrongly and
             mended after); box lines one byte each in the line drawing set as G1 (SO, SI one
             byte a switch), ASCII from '_' on (and + , - . 0) in G0, UTF-8 otherwise; a run of
             one character in one pen along a row as REP where that is shorter
  cursor     where the program's shows, the terminal's put there; where it shows nothing, not
             moved (hidden), a change of that 6 bytes
The bound is the characters' bytes plus the least total of "what it takes to get from the cell
written before to this one" (the move, the SGR between the two pens, the set switch: each exact)
over a one-to-one choice of a predecessor for every cell (the Hungarian method): every real
order of the cells is such a choice, so no encoding can be shorter. The same matching without
the colours, plus one SGR for every pen the cells need, is a second such bound; the larger of
the two is taken.

With kitty's extensions (lower_bound(..., kitty=True)), an encoding may also use
  rectangles  DECCARA with any SGR attributes over a rectangle (its extent set beforehand),
             at least 14 bytes (CSI t;l;b;r;nn $r); a cell may then be written in any colours
             and recoloured after, or written again, and a cell whose character stays need not
             be written at all
  characters kitty's line drawing set's arrows, full block and no-break space (+ , - . 0 _
             in G1), one byte each
The bound is then the bytes of the cells whose character changes, each written at least once,
plus the least total of the moves alone between them (the matching above, without colours:
the bytes between the first writes of two cells that move the cursor are at least the
shortest move), plus the colours: an SGR for every pen the cells need, unless a rectangle
(which may make several pens at once) is used, so the lesser of those and 14."""
import heapq

COLUMNS, ROWS = 80, 25
LINE_SET = set("┘┐┌└┼─├┤┴┬│")
# What kitty's line drawing set shows besides: arrows, the full block, the no-break space.
KITTY_LINE_SET = LINE_SET | set("→←↑↓█\u00a0")


# ASCII that the line drawing set shows differently (from '_' on, and + , - . 0 in many
# terminals): these need G0 shifted in.
def charset_need(ch, kitty=False):
    if ch in (KITTY_LINE_SET if kitty else LINE_SET):
        return 1
    if ch < "\x80" and (ch >= "\x5f" or ch in "+,-.0"):
        return 0
    return None  # either


def char_bytes(ch, kitty=False):
    return 1 if ch in (KITTY_LINE_SET if kitty else LINE_SET) else len(ch.encode())


def digits(n):
    return len(str(n))


def csi(n):
    """CSI n X with a parameter of 1 left out."""
    return 3 + (digits(n) if n != 1 else 0)


def shortest(nodes, edges_of):
    """All-pairs shortest costs over a small graph (Dijkstra from each node)."""
    table = {}
    for source in nodes:
        dist = {source: 0}
        heap = [(0, source)]
        while heap:
            d, u = heapq.heappop(heap)
            if d > dist[u]:
                continue
            for v, w in edges_of(u):
                if d + w < dist.get(v, 1 << 30):
                    dist[v] = d + w
                    heapq.heappush(heap, (d + w, v))
        table[source] = dist
    return table


def column_edges(c):
    yield (c + 1 if c < COLUMNS else c), 1          # a character written again (moves right)
    if c > 1:
        yield c - 1, 1                                # BS
    yield 1, 1                                        # CR
    yield min(COLUMNS, (c - 1) // 8 * 8 + 9), 1       # HT, stops every 8 columns
    for n in range(1, COLUMNS):
        if c + n <= COLUMNS:
            yield c + n, csi(n)                       # CUF
        if c - n >= 1:
            yield c - n, csi(n)                       # CUB
            yield max(1, (c - 1 - 8 * (n - 1) - 1) // 8 * 8 + 1) if c > 1 else 1, csi(n)  # CBT n
    for n in range(1, COLUMNS + 1):
        yield n, csi(n)                               # CHA


def row_edges(r):
    if r < ROWS:
        yield r + 1, 1                                # LF (never on the last row: it would scroll)
    if r > 1:
        yield r - 1, 2                                # RI
    for n in range(1, ROWS):
        if r + n <= ROWS:
            yield r + n, csi(n)                       # CUD
        if r - n >= 1:
            yield r - n, csi(n)                       # CUU
    for n in range(1, ROWS + 1):
        yield n, csi(n)                               # VPA


DCOL = shortest(range(1, COLUMNS + 1), column_edges)
DROW = shortest(range(1, ROWS + 1), row_edges)


def _reset_rows():
    """Row to row through a move that also puts the cursor in column 1 (NEL, CNL, CPL)."""
    table = {}
    for r1 in range(1, ROWS + 1):
        for r2 in range(1, ROWS + 1):
            best = 1 << 30
            for r in range(1, ROWS + 1):
                if r < ROWS:
                    best = min(best, DROW[r1][r] + 2 + DROW[r + 1][r2])   # NEL
                for n in range(1, ROWS):
                    if r + n <= ROWS:
                        best = min(best, DROW[r1][r] + csi(n) + DROW[r + n][r2])  # CNL
                    if r - n >= 1:
                        best = min(best, DROW[r1][r] + csi(n) + DROW[r - n][r2])  # CPL
            table[r1, r2] = best
    return table


DRESET = _reset_rows()
# CUP r;c costs 3 + (r's digits unless 1) + (; and c's digits unless 1), so its best use
# towards a cell splits into a row part and a column part.
CUP_ROW = {r2: min((digits(r) if r != 1 else 0) + DROW[r][r2] for r in range(1, ROWS + 1))
           for r2 in range(1, ROWS + 1)}
CUP_COL = {c2: min((1 + digits(c) if c != 1 else 0) + DCOL[c][c2] for c in range(1, COLUMNS + 1))
           for c2 in range(1, COLUMNS + 1)}


def move(p, q):
    """The fewest bytes from cursor p to q, (column, row); p's column COLUMNS + 1 is the
    wait to wrap after the last column."""
    (c1, r1), (c2, r2) = p, q
    if c1 > COLUMNS:
        if r1 < ROWS and r2 == r1 + 1:
            return min(DCOL[1][c2], move((COLUMNS, r1), q))  # the next character wraps
        c1 = COLUMNS
    if (c1, r1) == (c2, r2):
        return 0
    return min(DCOL[c1][c2] + DROW[r1][r2], 3 + CUP_ROW[r2] + CUP_COL[c2], DRESET[r1, r2] + DCOL[1][c2])


def sgr(have, want):
    """The fewest bytes of an SGR that takes pen have to pen want; None in a pen: any."""
    params = 0
    digit_count = 0
    for i, (a, b) in enumerate(zip(have, want)):
        if a is not None and b is not None and a != b:
            params += 1
            digit_count += (1 if b else 2) if i == 2 else 2
    return 0 if params == 0 else 2 + params + digit_count


def assignment(cost):
    """The least total of a one-to-one choice of a column for every row (rows <= columns):
    the Hungarian method."""
    n, m = len(cost), len(cost[0])
    inf = float("inf")
    u, v, p, way = [0] * (n + 1), [0] * (m + 1), [0] * (m + 1), [0] * (m + 1)
    for i in range(1, n + 1):
        p[0] = i
        j0 = 0
        minv = [inf] * (m + 1)
        used = [False] * (m + 1)
        while True:
            used[j0] = True
            i0, delta, j1 = p[j0], inf, 0
            for j in range(1, m + 1):
                if not used[j]:
                    cur = cost[i0 - 1][j - 1] - u[i0] - v[j]
                    if cur < minv[j]:
                        minv[j], way[j] = cur, j0
                    if minv[j] < delta:
                        delta, j1 = minv[j], j
            for j in range(m + 1):
                if used[j]:
                    u[p[j]] += delta
                    v[j] -= delta
                else:
                    minv[j] -= delta
            j0 = j1
            if p[j0] == 0:
                break
        while True:
            j1 = way[j0]
            p[j0] = p[j1]
            j0 = j1
            if j0 == 0:
                break
    return sum(cost[p[j] - 1][j - 1] for j in range(1, m + 1) if p[j])


def lower_bound(before, after, kitty=False):
    """before, after: dicts with cells[row][col] (text), pens[row][col] ((fg, bg, blink)),
    x, y (cursor, 0-based), pen, shifted (G1 in), cursor_shown. The bound on the bytes
    that take a terminal showing before to after, with kitty's extensions or without."""
    cells = []
    colour_only = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            ch, pen = after["cells"][r][c], after["pens"][r][c]
            blank = ch in (" ", "\u00a0")
            need = (None, pen[1], None) if blank else pen
            old = before["pens"][r][c]
            if ch != before["cells"][r][c] or need != ((None, old[1], None) if blank else old):
                cell = {"at": (c + 1, r + 1), "ch": ch, "need": need, "set": charset_need(ch, kitty)}
                # With rectangles a cell whose character stays need not be written.
                (colour_only if kitty and ch == before["cells"][r][c] else cells).append(cell)
    # The characters: each changed cell once, a run of one character in one pen as REP
    # where that is shorter.
    chars = 0
    i = 0
    while i < len(cells):
        j = i
        while (j + 1 < len(cells) and cells[j + 1]["at"] == (cells[j]["at"][0] + 1, cells[j]["at"][1])
               and (cells[j + 1]["ch"], cells[j + 1]["need"]) == (cells[i]["ch"], cells[i]["need"])):
            j += 1
        k, b = j - i + 1, char_bytes(cells[i]["ch"], kitty)
        chars += b + min((k - 1) * b, csi(k - 1)) if k > 1 else b
        i = j + 1
    # The matching may close the cells of one pen into a cycle of their own and never pay
    # for getting into that pen; a second bound takes the colours apart: every pen the cells
    # need but the terminal's is set once at least (each SGR sets one pen), at the least
    # the cost of an SGR that changes one attribute, and a background only blanks need alike.
    every = cells + colour_only
    pens = {c["need"] for c in every if c["need"][0] is not None} - {before["pen"]}
    colours = sum(4 if pen[2] else 5 for pen in pens)
    backgrounds = {c["need"][1] for c in every if c["need"][0] is None}
    colours += 5 * len(backgrounds - {pen[1] for pen in pens} - {before["pen"][1]})
    start = {"end": (before["x"] + 1, before["y"] + 1), "pen": before["pen"],
             "set": 1 if before["shifted"] else 0}
    for cell in cells:
        c, r = cell["at"]
        cell["end"] = (c + 1, r)
        cell["pen"] = cell["need"]
    targets = list(cells)
    toggles = 0 if before["cursor_shown"] == after["cursor_shown"] else 6
    if after["cursor_shown"]:
        targets.append({"at": (after["x"] + 1, after["y"] + 1), "need": (None, None, None), "set": None})
    if not targets:
        return toggles + (min(colours, 14) if colour_only else 0)
    inf = float("inf")
    sources = [start] + cells

    def matched(with_colours):
        cost = []
        for t in targets:
            row = []
            for s in sources:
                if s is t:
                    row.append(inf)
                    continue
                glue = move(s["end"], t["at"]) + (sgr(s["pen"], t["need"]) if with_colours else 0)
                if s["set"] is not None and t["set"] is not None and s["set"] != t["set"]:
                    glue += 1
                row.append(glue)
            cost.append(row)
        return assignment(cost)

    if kitty:
        # A cell written in any colours may be recoloured after: the moves alone, and the
        # colours, or one rectangle at least.
        return chars + matched(False) + min(colours, 14) + toggles
    return chars + max(matched(True), matched(False) + colours) + toggles
