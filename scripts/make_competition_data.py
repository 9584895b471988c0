#!/usr/bin/env python3
"""Writes the synthetic competition data set under assets/competitions.

Every athlete, city, competition and shot in these files is invented: names are built from
syllables, results are drawn from fixed distributions and every shot position scores exactly what
its "score" says on the 10 m face of its event. The same arguments always give byte-identical
files: each file draws from its own random generator, seeded from the seed and the file's name, so
--only writes the same bytes as a full run.

Usage: scripts/make_competition_data.py [--seed N] [--out DIR] [--scale N] [--only FILE]
(standard library only).
"""

import argparse
import datetime
import math
import os
import random
import sys

DEFAULT_SEED = 20260315
GENERATOR = "scripts/make_competition_data.py"

CODES = ["APM", "APW", "ARM", "ARW"]
LEVELS = ["Beginner", "Amateur", "Pro", "Elite", "Champion"]

# Floor-of-total bands per level; the top band is open in the data and drawn up to its second
# value here.
BANDS = {
    "APM": [(520, 549), (550, 564), (565, 574), (575, 579), (580, 586)],
    "APW": [(515, 544), (545, 559), (560, 569), (570, 575), (576, 582)],
    "ARM": [(570, 604), (605, 617), (618, 624), (625, 629), (630, 636)],
    "ARW": [(570, 604), (605, 616), (617, 623), (624, 628), (629, 635)],
}
DIFFICULTY_COUNTS = [120, 140, 130, 80, 30]
SHADOW_COUNTS = [30, 30, 25, 20, 15]

# Qualification totals of a recorded field: mean and spread (rings for air pistol, tenths for
# air rifle) and the bounds they are clipped to.
FIELD_TOTALS = {
    "APM": (566, 11, 520, 591),
    "APW": (561, 11, 515, 586),
    "ARM": (6200, 80, 5900, 6400),
    "ARW": (6180, 80, 5900, 6390),
}

NATIONS = (
    "IND CHN KOR JPN IRN KAZ UZB THA MAS SGP PHI INA VIE QAT KUW BRN IRQ JOR LBN SYR PAK BAN SRI "
    "NEP MGL TPE HKG MAC PRK MYA CAM LAO AFG MDV BHU TKM KGZ TJK OMA UAE KSA YEM PLW "
    "GER FRA ITA GBR ESP RUS UKR POL CZE AUT SUI NOR SWE FIN DEN NED BEL HUN ROU BUL SRB CRO SLO "
    "SVK GRE TUR POR ISR GEO ARM AZE CYP EST LAT LTU BLR MDA MKD MNE BIH ALB MLT LUX IRL ISL LIE "
    "AND SMR MON AIN "
    "USA BRA ARG CAN MEX COL CHI PER CUB VEN ECU GUA PUR DOM JAM TTO PAN CRC PAR URU BOL ESA HON "
    "NCA "
    "EGY RSA MAR TUN ALG NGR KEN ETH CMR SEN CIV GHA MOZ NAM ZIM UGA TAN RWA LBA ZAM "
    "AUS NZL FIJ SAM PNG GUM ASA"
).split()

ONSETS = ["b", "d", "f", "g", "k", "l", "m", "n", "p", "r", "s", "t", "v", "z", "br", "dr",
          "kr", "st", "tr", "h"]
VOWELS = ["a", "e", "i", "o", "u", "ai", "ei", "ou"]
CODAS = ["", "", "", "n", "r", "l", "s", "m"]

FIRST_DATE = datetime.date(2023, 2, 4)
LAST_DATE = datetime.date(2026, 3, 22)


# --- Output ----------------------------------------------------------------------------------

class Raw:
    """A number written exactly as its text (fixed decimals)."""

    def __init__(self, text):
        self.text = text


def tenths(value):
    return Raw("%d.%d" % divmod(value, 10)) if value >= 0 else Raw("-" + tenths(-value).text)


def fixed6(value):
    text = "%.6f" % value
    return Raw("0.000000" if text == "-0.000000" else text)


def dump(value, out):
    if isinstance(value, Raw):
        out.append(value.text)
    elif value is None:
        out.append("null")
    elif value is True:
        out.append("true")
    elif value is False:
        out.append("false")
    elif isinstance(value, int):
        out.append(str(value))
    elif isinstance(value, str):
        out.append(json_string(value))
    elif isinstance(value, dict):
        out.append("{")
        for i, (k, v) in enumerate(value.items()):
            if i:
                out.append(",")
            out.append(json_string(k))
            out.append(":")
            dump(v, out)
        out.append("}")
    elif isinstance(value, list):
        out.append("[")
        for i, v in enumerate(value):
            if i:
                out.append(",")
            dump(v, out)
        out.append("]")
    else:
        raise TypeError("cannot write %r" % (value,))


def json_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def to_text(value):
    out = []
    dump(value, out)
    return "".join(out)


# --- Names and places ------------------------------------------------------------------------

def word(rng, syllables):
    text = ""
    for _ in range(syllables):
        text += rng.choice(ONSETS) + rng.choice(VOWELS)
    text += rng.choice(CODAS)
    return text.capitalize()


def athlete_pool(seed, sex, size):
    rng = random.Random("%d:pool:%s" % (seed, sex))
    seen = set()
    pool = []
    while len(pool) < size:
        name = word(rng, rng.choice([1, 2, 2, 3])) + " " + word(rng, rng.choice([2, 2, 3]))
        if name in seen:
            continue
        seen.add(name)
        pool.append((name, rng.choice(NATIONS)))
    return pool


def city(rng, used):
    while True:
        name = word(rng, rng.choice([2, 3]))
        if name not in used:
            used.add(name)
            return name


def spread_dates(rng, count):
    """count distinct dates from FIRST_DATE to LAST_DATE, the last one LAST_DATE, ascending."""
    span = (LAST_DATE - FIRST_DATE).days
    days = set([span])
    while len(days) < count:
        days.add(rng.randrange(0, span))
    return [FIRST_DATE + datetime.timedelta(days=d) for d in sorted(days)]


# --- Shots -----------------------------------------------------------------------------------

def is_pistol(code):
    return code.startswith("AP")


def ring_width(code):
    return 8.0 if is_pistol(code) else 2.5  # millimetres per ring


def inner_ten_radius(code):
    return 4.75 if is_pistol(code) else 2.0


def decimal_of(code, distance_mm):
    # The program's decimal score: 11 - d / ring width, at most 10.9, cut to tenths.
    score = min(10.9, 11 - distance_mm / ring_width(code))
    return int(math.floor(score * 10 + 1e-12))


def shot_position(rng, code, score_tenths):
    """A position (metres) whose decimal score is score_tenths, well inside its ring."""
    k = ring_width(code)
    if score_tenths >= 109:
        low, high = 0.0, 0.09 * k
    else:
        outer = k * (110 - score_tenths) / 10.0
        inner = outer - k / 10.0
        low, high = inner + 0.1 * (outer - inner), outer - 0.1 * (outer - inner)
    while True:
        distance = rng.uniform(low, high)
        angle = rng.uniform(0, 2 * math.pi)
        x = round(distance * math.cos(angle) / 1000.0, 6)
        y = round(distance * math.sin(angle) / 1000.0, 6)
        d = math.hypot(x * 1000.0, y * 1000.0)
        if decimal_of(code, d) == score_tenths:
            return x, y, d <= inner_ten_radius(code)


def shot_scores(rng, code, target, count):
    """count shot scores in tenths. For air pistol target is the whole-ring sum, else the sum of
    tenths."""
    if is_pistol(code):
        lo, hi, noise = 5, 10, 0.8
    else:
        lo, hi, noise = 80, 109, 3.0
    mean = target / float(count)
    values = [min(hi, max(lo, int(round(rng.gauss(mean, noise))))) for _ in range(count)]
    total = sum(values)
    while total != target:
        i = rng.randrange(count)
        step = 1 if total < target else -1
        if lo <= values[i] + step <= hi:
            values[i] += step
            total += step
    if is_pistol(code):
        return [w * 10 + rng.randrange(10) for w in values]
    return values


def make_shots(rng, code, scores, times):
    shots = []
    for i, (s, when) in enumerate(zip(scores, times)):
        x, y, inner = shot_position(rng, code, s)
        shots.append({"shot_number": i + 1, "score": tenths(s), "inner_ten": inner,
                      "x": fixed6(x), "y": fixed6(y),
                      "timestamp": when.strftime("%Y-%m-%dT%H:%M:%S")})
    return shots


def qualification_times(rng, date):
    t = datetime.datetime(date.year, date.month, date.day, 9, 15) + datetime.timedelta(
        seconds=rng.randrange(0, 600))
    times = []
    for _ in range(60):
        t += datetime.timedelta(seconds=rng.randrange(30, 101))
        times.append(t)
    return times


class Qualification:
    """One 60-shot result: scores in tenths, inner-ten flags, positions."""

    def __init__(self, rng, code, target, date):
        self.code = code
        self.scores = shot_scores(rng, code, target, 60)
        self.shots = make_shots(rng, code, self.scores, qualification_times(rng, date))
        self.inner = sum(1 for s in self.shots if s["inner_ten"])

    def series_values(self):
        out = []
        for i in range(0, 60, 10):
            part = self.scores[i:i + 10]
            out.append(sum(s // 10 for s in part) if is_pistol(self.code) else sum(part))
        return out

    def total_value(self):
        if is_pistol(self.code):
            return sum(s // 10 for s in self.scores)
        return sum(self.scores)

    def numeric(self):
        return self.total_value() if is_pistol(self.code) else tenths(self.total_value())

    def series(self):
        if is_pistol(self.code):
            return self.series_values()
        return [tenths(v) for v in self.series_values()]

    def total_text(self):
        v = self.total_value()
        shown = str(v) if is_pistol(self.code) else tenths(v).text
        return "%s-%dx" % (shown, self.inner)


def band_target(rng, code, level_index):
    lo, hi = BANDS[code][level_index]
    if is_pistol(code):
        return rng.randint(lo, hi)
    return rng.randint(lo * 10, hi * 10 + 9)


def field_target(rng, code):
    mean, sd, lo, hi = FIELD_TOTALS[code]
    return min(hi, max(lo, int(round(rng.gauss(mean, sd)))))


def sex_of(code):
    return "men" if code.endswith("M") else "women"


# --- Championship file -----------------------------------------------------------------------

def competition_plan(seed, scale):
    rng = random.Random("%d:competitions" % seed)
    plan = []
    for _ in range(scale):
        block = []
        block += [("international", "World Cup", "senior", CODES)] * 5
        block += [("international", "World Championship", "senior", CODES)]
        block += [("international", "Olympic Games", "senior", CODES)]
        block += [("international", "Junior World Championship", "junior", ["APM", "ARM", "ARW"])]
        block += [("continental", "Continental Championship", "senior", ["APM", "APW"])]
        block += [("continental", "Continental Championship", "senior", CODES)] * 3
        block += [("continental", "Junior Continental Championship", "junior", CODES)]
        block += [("regional", "Regional Games", "senior", ["APM", "ARM"])]
        block += [("regional", "Regional Games", "senior", CODES)] * 4
        block += [(None, "National Championship", "senior", ["ARM", "ARW"])]
        block += [("national", "National Championship", "senior", CODES)] * 5
        plan += block
    order = list(range(len(plan)))
    rng.shuffle(order)
    dates = spread_dates(rng, len(plan))
    used = set()
    competitions = []
    for n, i in enumerate(order):
        category, kind, age, events = plan[i]
        date = dates[n]
        place = city(rng, used)
        c = {"id": "sim_%04d" % (n + 1), "name": "%s %s %d" % (kind, place, date.year),
             "city": place, "country": rng.choice(NATIONS), "date": date.isoformat()}
        if category is not None:
            c["category"] = category
        c["age_group"] = age
        c["events"] = list(events)
        competitions.append(c)
    return competitions


def championship_file(seed, scale):
    competitions = competition_plan(seed, scale)
    pools = {sex: athlete_pool(seed, sex, 600 * scale) for sex in ("men", "women")}
    entries = {}
    total = 0
    for code in CODES:
        rng = random.Random("%d:championship:%s" % (seed, code))
        out = []
        for c in competitions:
            if code not in c["events"]:
                continue
            date = datetime.date.fromisoformat(c["date"])
            size = rng.randint(15, 100)
            athletes = rng.sample(pools[sex_of(code)], size)
            results = [(a, Qualification(rng, code, field_target(rng, code), date))
                       for a in athletes]
            results.sort(key=lambda r: (-r[1].total_value(), -r[1].inner, r[0][0]))
            for rank, ((name, nation), q) in enumerate(results, 1):
                out.append({"name": name, "nation": nation, "rank": rank,
                            "total": q.total_text(), "total_numeric": q.numeric(),
                            "inner_tens": q.inner, "series": q.series(),
                            "competition_id": c["id"]})
        entries[code] = out
        total += len(out)
    return {"competitions": competitions, "entries": entries,
            "metadata": {"total_entries": total, "total_competitions": len(competitions),
                         "sample": True, "generator": GENERATOR, "seed": seed}}


# --- Difficulty and shadow files -------------------------------------------------------------

def difficulty_file(seed, scale):
    pools = {sex: athlete_pool(seed, sex, 600 * scale) for sex in ("men", "women")}
    levels = {}
    events = {}
    for code in CODES:
        levels[code] = [{"level": LEVELS[i], "min_score": BANDS[code][i][0],
                         "max_score": BANDS[code][i][1] if i < 4 else None}
                        for i in range(len(LEVELS))]
    for code in CODES:
        rng = random.Random("%d:difficulty:%s" % (seed, code))
        need = sum(DIFFICULTY_COUNTS) * scale
        athletes = rng.sample(pools[sex_of(code)], need)
        blocks = {}
        for i, level in enumerate(LEVELS):
            count = DIFFICULTY_COUNTS[i] * scale
            group, athletes = athletes[:count], athletes[count:]
            rows = []
            for name, nation in group:
                date = FIRST_DATE + datetime.timedelta(days=rng.randrange(0, 1100))
                q = Qualification(rng, code, band_target(rng, code, i), date)
                rows.append((q, {"name": name, "nation": nation, "total": q.total_text(),
                                 "total_numeric": q.numeric(), "inner_tens": q.inner,
                                 "series": q.series()}))
            rows.sort(key=lambda r: (-r[0].total_value(), -r[0].inner, r[1]["name"]))
            blocks[level] = {"athletes": [r[1] for r in rows], "total_athletes": len(rows)}
        events[code] = blocks
    return {"levels": levels, "events": events}


def shadow_file(seed, scale, code, level_index):
    level = LEVELS[level_index]
    rng = random.Random("%d:shadow:%s:%s" % (seed, code, level))
    pool = athlete_pool(seed, sex_of(code), 600 * scale)
    count = SHADOW_COUNTS[level_index] * scale
    athletes = rng.sample(pool, count)
    competitions = competition_plan(seed, 1)
    rows = []
    for n, (name, nation) in enumerate(athletes):
        c = rng.choice(competitions)
        date = datetime.date.fromisoformat(c["date"])
        q = Qualification(rng, code, band_target(rng, code, level_index), date)
        rows.append((q, name, nation, c, n))
    rows.sort(key=lambda r: (-r[0].total_value(), -r[0].inner, r[1]))
    undated = set(rng.sample(range(len(rows)), 2))
    entries = []
    for rank, (q, name, nation, c, n) in enumerate(rows, 1):
        e = {"rank": rank, "name": name, "nation": nation, "total": q.total_text(),
             "total_numeric": q.numeric(), "inner_tens": q.inner, "series": q.series(),
             "athlete_running_id": "%s-%s-%05d" % (code, level[:2].upper(), n + 1),
             "num_shots": 60, "shots": q.shots}
        if rank - 1 not in undated:
            e["competition"] = c["name"]
        e["city"] = c["city"]
        e["country"] = c["country"]
        if rank - 1 not in undated:
            e["date"] = c["date"]
        entries.append(e)
    return {"entries": entries}


# --- Finals files ----------------------------------------------------------------------------

def finals_plan(seed, scale):
    rng = random.Random("%d:finals-calendar" % seed)
    kinds = []
    for _ in range(scale):
        kinds += ["World Cup"] * 6 + ["World Championship"] * 2 + ["Olympic Games"]
        kinds += ["Asian Championship"]
        kinds += ["Grand Prix"] * 4 + ["Master Games"] * 3
        kinds += ["National Championship 2024"] * 2 + ["Open Championship"] * 3
        kinds += ["National Cup"] * 2
        kinds += ["Invitational"] * 2  # finals recorded from third place on (6 entries)
    dates = spread_dates(rng, len(kinds))
    order = list(range(len(kinds)))
    rng.shuffle(order)
    used = set()
    plan = []
    n2024 = [d for d in dates if d.year == 2024]
    fixed_2024 = iter(sorted(rng.sample(n2024, 2 * scale)))
    taken = set()
    for n, i in enumerate(order):
        kind = kinds[i]
        place = city(rng, used)
        if kind == "National Championship 2024":
            date = next(fixed_2024)
            name = kind
        else:
            date = dates[n]
            while date in taken:
                date += datetime.timedelta(days=1)
            name = "%s %s %d" % (kind, place, date.year)
        taken.add(date)
        plan.append({"competition": name, "city": place, "country": rng.choice(NATIONS),
                     "date": date, "partial": kind == "Invitational"})
    plan.sort(key=lambda p: p["date"])
    return plan


def finals_times(date):
    start = datetime.datetime(date.year, date.month, date.day, 14, 0)
    times = []
    for i in range(5):
        times.append(start + datetime.timedelta(seconds=50 * (i + 1)))
    for i in range(5):
        times.append(start + datetime.timedelta(seconds=330 + 50 * (i + 1)))
    t = start + datetime.timedelta(seconds=690)
    for _ in range(7):
        times.append(t + datetime.timedelta(seconds=50))
        times.append(t + datetime.timedelta(seconds=100))
        t += datetime.timedelta(seconds=150)
    return times


def simulate_final(rng, code):
    """A final of eight: 10 shots, then pairs; the lowest total out after 12, 14, ..., 22 shots
    (ties drawn again). Every finalist averages within the event's range; a final that strays is
    shot again."""
    while True:
        shots, ranks = simulate_final_once(rng, code)
        low, high = (94, 104) if is_pistol(code) else (100, 107)
        if all(low * len(s) <= sum(s) <= high * len(s) for s in shots):
            return shots, ranks


def simulate_final_once(rng, code):
    if is_pistol(code):
        low, high, sd, lo, hi = 95, 103, 6.0, 70, 109
    else:
        low, high, sd, lo, hi = 100.5, 106.5, 3.0, 90, 109
    means = [rng.uniform(low, high) for _ in range(8)]

    def draw(i):
        return min(hi, max(lo, int(round(rng.gauss(means[i], sd)))))

    shots = [[draw(i) for _ in range(10)] for i in range(8)]
    active = list(range(8))
    out_order = []
    while True:
        for i in active:
            shots[i] += [draw(i), draw(i)]
        fired = len(shots[active[0]])
        if fired < 24:
            while True:
                low_total = min(sum(shots[i]) for i in active)
                tied = [i for i in active if sum(shots[i]) == low_total]
                if len(tied) == 1:
                    break
                for i in tied:
                    shots[i][-2:] = [draw(i), draw(i)]
            active.remove(tied[0])
            out_order.append(tied[0])
        else:
            a, b = active
            while sum(shots[a]) == sum(shots[b]):
                shots[a][-2:] = [draw(a), draw(a)]
                shots[b][-2:] = [draw(b), draw(b)]
            winner, second = (a, b) if sum(shots[a]) > sum(shots[b]) else (b, a)
            ranks = {winner: 1, second: 2}
            for n, i in enumerate(out_order):
                ranks[i] = 8 - n
            return shots, ranks


def finals_file(seed, scale, code):
    rng = random.Random("%d:finals:%s" % (seed, code))
    pool = athlete_pool(seed, sex_of(code), 600 * scale)
    entries = []
    for final in finals_plan(seed, scale):
        athletes = rng.sample(pool, 8)
        shots, ranks = simulate_final(rng, code)
        times = finals_times(final["date"])
        rows = []
        for i in range(8):
            if final["partial"] and ranks[i] <= 2:
                continue
            s = shots[i]
            series = [sum(s[0:5]), sum(s[5:10])] + [sum(s[k:k + 2]) for k in range(10, len(s), 2)]
            rows.append((ranks[i], {
                "name": athletes[i][0], "nation": athletes[i][1], "rank": ranks[i],
                "total_numeric": tenths(sum(s)), "num_shots": len(s),
                "series": [tenths(v) for v in series],
                "shots": make_shots(rng, code, s, times),
                "competition": final["competition"], "city": final["city"],
                "country": final["country"], "date": final["date"].isoformat()}))
        rows.sort(key=lambda r: r[0])
        entries += [r[1] for r in rows]
    return {"entries": entries}


# --- Files -----------------------------------------------------------------------------------

def file_makers(seed, scale):
    makers = {}
    for code in CODES:
        makers["10m_finals_%s.json" % code] = (lambda c=code: finals_file(seed, scale, c))
    makers["10m_championship_sim.json"] = lambda: championship_file(seed, scale)
    makers["difficulty_levels.json"] = lambda: difficulty_file(seed, scale)
    for code in CODES:
        for i, level in enumerate(LEVELS):
            makers["10m_shadow_%s_%s.json" % (code, level.lower())] = (
                lambda c=code, n=i: shadow_file(seed, scale, c, n))
    return makers


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--out", default="assets/competitions")
    parser.add_argument("--scale", type=int, default=1, help="multiplies every count")
    parser.add_argument("--only", help="writes only this file (name inside --out)")
    args = parser.parse_args(argv)
    if args.scale < 1:
        parser.error("--scale must be at least 1")
    makers = file_makers(args.seed, args.scale)
    names = sorted(makers)
    if args.only:
        if args.only not in makers:
            parser.error("unknown file %s; one of: %s" % (args.only, ", ".join(names)))
        names = [args.only]
    os.makedirs(args.out, exist_ok=True)
    for name in names:
        text = to_text(makers[name]())
        path = os.path.join(args.out, name)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
