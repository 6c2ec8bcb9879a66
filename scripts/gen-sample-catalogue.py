#!/usr/bin/env python3
"""Writes data/sample-catalogue.sql: a made-up parts catalogue for trying the
desk (every maker, model and price here is invented). The output is the same
on every run, so the committed file can be checked against this script:

    scripts/gen-sample-catalogue.py > data/sample-catalogue.sql

The SQL is UTF-8; catalogue-server.sh loads it into the GBK tables of zuk_k.
"""
import random
import sys

rng = random.Random(20240601)

# (Platform_ID, name, description, CPU maker, memory, chipsets)
PLATFORMS = [
    (1, "星核 S1 平台", "星核S1接口，支持DDR4内存与PCIe 4.0，功耗低，适合办公和家用整机。",
     "星核", "DDR4", ["K310", "K350", "K370"]),
    (2, "星核 S2 平台", "星核S2接口，支持DDR5内存与PCIe 5.0，适合游戏、设计和视频剪辑。",
     "星核", "DDR5", ["K610", "K650", "K690"]),
    (3, "磐龙 P7 平台", "磐龙P7接口，处理器多带集成显卡，不装独立显卡也能流畅办公。",
     "磐龙", "DDR4", ["T420", "T450"]),
    (4, "磐龙 P9 平台", "磐龙P9接口，多核性能强，适合工作站与高端游戏主机。",
     "磐龙", "DDR5", ["T820", "T850", "T880"]),
    (5, "凌云 L1 迷你平台", "凌云L1板载处理器方案，小机箱、静音、低功耗，适合收银和家庭影院。",
     "星核", "DDR4", ["L100"]),
]

# Category code -> brands in display order (paixu).
BRANDS = {
    "zb": ["铁骑", "星板", "云梯", "锐途", "方舟"],
    "cpu": ["星核", "磐龙"],
    "yp": ["存之道", "磐石", "星盘", "飞驰"],
    "nc": ["恒存", "金条", "光速", "玄武"],
    "xk": ["影舞", "七曜", "蓝焰", "北极光", "雷霆"],
    "gq": ["光读", "明碟"],
    "jx": ["坚壳", "匠心", "冰峰", "游侠"],
    "dy": ["源动", "稳电", "恒流", "磐电"],
    "xsq": ["明屏", "视界", "晶彩", "远望"],
    "js": ["快键", "灵犀", "疾风"],
    "srq": ["清风", "寒冰", "霜刃"],
    "yx": ["雷声", "天籁", "声浪"],
}

WARRANTIES = ["3年", "1年", "质保两年", "三年质保", "5年", "一年包换", "2年"]

picture_number = 1000
# The shop's pictures come in the formats the desk shows; tests/fixtures/
# make-pictures.py --sample draws one for every name.
PICTURE_FORMATS = ["jpg", "gif", "bmp", "pcx"]


def picture(code):
    global picture_number
    picture_number += rng.randint(1, 7)
    return f"{code}_{picture_number}.{PICTURE_FORMATS[picture_number % len(PICTURE_FORMATS)]}"


def price(low, high, step=10):
    """A shop price: a multiple of `step` ending in 9 where it can."""
    value = rng.randrange(low, high + 1, step)
    return value - 1 if value % 10 == 0 and value > step else value


def sql(value):
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    return "'" + value.replace("\\", "\\\\").replace("'", "''") + "'"


parts = []  # (sort, brand, Platform_ID, jg, model, repair, tp, zbjx, xkjk, cpujx)


def part(code, brand, jg, model, repair=None, platform=None, zbjx=None, xkjk=None, cpujx=None):
    parts.append((code, brand, platform, jg, model, repair or rng.choice(WARRANTIES),
                  picture(code), zbjx, xkjk, cpujx))


# CPUs: each platform's own line, integrated graphics on some.
CPU_LINES = [
    ("四核八线程", 399, 899), ("六核十二线程", 799, 1599),
    ("八核十六线程", 1399, 2699), ("十二核二十四线程", 2399, 3999), ("十六核三十二线程", 3499, 4999),
]
for pid, pname, _, maker, _, _ in PLATFORMS:
    series = pname.split()[1]
    lines = CPU_LINES[:2] if pid == 5 else CPU_LINES
    for rank, (cores, low, high) in enumerate(lines, start=1):
        number = f"{rank}{rng.randint(1, 9)}00"
        jg = price(low, high)
        part("cpu", maker, jg, f"{maker} {series}-{number} {cores}", "3年", pid, cpujx="a")
        if pid != 5:  # the F model: no integrated graphics, a little cheaper
            part("cpu", maker, jg - rng.choice([50, 100, 150]), f"{maker} {series}-{number}F {cores}",
                 "3年", pid, cpujx="")

# Motherboards: every brand on every platform, a few chipsets each.
for pid, pname, _, _, memory, chipsets in PLATFORMS:
    series = pname.split()[1]
    for brand in BRANDS["zb"]:
        for chipset in chipsets:
            if rng.random() < 0.35:
                continue
            form = rng.choice(["M", "M-WIFI", "", "-PLUS", "I"])
            low = 399 + 300 * chipsets.index(chipset) + (200 if memory == "DDR5" else 0)
            onboard = "a" if pid in (3, 5) or rng.random() < 0.5 else ""
            slot = "" if form == "I" and rng.random() < 0.5 else "a"
            model = f"{brand} {series} {chipset}{form} {memory}"
            part("zb", brand, price(low, low + 600), model, rng.choice(["3年", "质保两年"]), pid,
                 zbjx=onboard, xkjk=slot)

# The other categories: (code, price range, model patterns)
OTHER = {
    "xk": ((899, 12999), ["{b} 曜石 G{n}60 {m}GB", "{b} 极光 G{n}70 {m}GB 白色版", "{b} 战神 G{n}80 {m}GB"]),
    "yp": ((199, 1599), ["{b} 固态 {s} NVMe", "{b} 机械 {s} 7200转", "{b} 固态 {s} SATA"]),
    "nc": ((129, 1299), ["{b} {mem} {m}GB {f}", "{b} 马甲条 {mem} {m}GB {f}"]),
    "gq": ((99, 199), ["{b} DVD刻录机 24速", "{b} 外置光驱 USB"]),
    "jx": ((149, 999), ["{b} 侧透中塔机箱 {c}", "{b} 小钢炮 M-ATX {c}", "{b} 全塔机箱 {c}"]),
    "dy": ((199, 1299), ["{b} 额定{w}W 铜牌", "{b} 额定{w}W 金牌全模组"]),
    "xsq": ((599, 4999), ["{b} {i}英寸 IPS {h}Hz", "{b} {i}英寸 曲面 {h}Hz"]),
    "js": ((49, 699), ["{b} 有线键鼠套装", "{b} 无线键鼠套装", "{b} 机械键盘 青轴"]),
    "srq": ((39, 899), ["{b} 风冷 {t}热管", "{b} 一体水冷 {r}mm"]),
    "yx": ((59, 999), ["{b} 2.0 桌面音箱", "{b} 2.1 低音炮音箱", "{b} 蓝牙音箱"]),
}
for code, ((low, high), patterns) in OTHER.items():
    for brand in BRANDS[code]:
        for pattern in patterns:
            for _ in range(rng.randint(1, 3)):
                model = pattern.format(
                    b=brand, n=rng.randint(3, 9), m=rng.choice([4, 8, 12, 16]),
                    s=rng.choice(["500G", "1T", "2T", "4T"]), mem=rng.choice(["DDR4", "DDR5"]),
                    f=rng.choice(["3200", "3600", "5600", "6000"]), c=rng.choice(["黑色", "白色"]),
                    w=rng.choice([450, 550, 650, 750, 850]), i=rng.choice([24, 27, 32]),
                    h=rng.choice([75, 144, 165]), t=rng.choice([4, 6]), r=rng.choice([240, 360]))
                part(code, brand, price(low, high), model)

# A few parts have no picture yet.
for row in rng.sample(range(len(parts)), 5):
    parts[row] = parts[row][:6] + (None,) + parts[row][7:]

out = sys.stdout
out.write("-- The sample catalogue: invented platforms, makers, models and prices.\n")
out.write("-- Generated by scripts/gen-sample-catalogue.py; edit that, not this file.\n\n")

out.write("INSERT INTO zuk_platform_b (Platform, Brief, sort, Platform_ID) VALUES\n")
out.write(",\n".join(f"  ({sql(name)}, {sql(brief)}, {pid}, {pid})"
                     for pid, name, brief, *_ in PLATFORMS) + ";\n\n")

out.write("INSERT INTO zuk_brand_b (brand, sort, paixu) VALUES\n")
out.write(",\n".join(f"  ({sql(brand)}, {sql(code)}, {i})"
                     for code, brands in BRANDS.items()
                     for i, brand in enumerate(brands, start=1)) + ";\n\n")

out.write("INSERT INTO zuk_access_b (sort, brand, Platform_ID, jg, model, repair, tp, zbjx, xkjk, cpujx) VALUES\n")
out.write(",\n".join("  (" + ", ".join(sql(v) for v in row) + ")" for row in parts) + ";\n")
