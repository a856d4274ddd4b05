#!/usr/bin/env python3
"""Draws the pictures of Brevion Connect as SVG files.

resources/            pictures compiled into the program (brevion.qrc): logo, hands,
                      flags, state pictures, section icons, designed (French) pages
lang/<code>/          pictures named by the IMAGE sections of the language files:
                      picture-button sets and pages carrying words

Every picture is drawn here from simple shapes in the product's colours, so the
set stays consistent. Run from anywhere:  python3 resources/tools/make_pictures.py
"""
from pathlib import Path
from xml.sax.saxutils import escape

ROOT = Path(__file__).resolve().parents[2]
RES = ROOT / "resources"
LANGS = ["fr", "gb", "de", "es"]

TEAL = "#18A8C8"
TEAL_DARK = "#0F7F99"
CYAN = "#26DCF9"
GREY = "#626262"
GREY_LIGHT = "#DEDEDE"
GREY_MID = "#9A9A9A"
GREEN = "#2EAD5B"
RED = "#D9433A"
ORANGE = "#F29A52"
WHITE = "#FFFFFF"
FONT = "Arial"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def text(x, y, s, size, fill, weight="normal", anchor="middle"):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{fill}" text-anchor="{anchor}">{escape(s)}</text>')


def text_em(s):
    """Rough advance of bold `s` in em, on the wide faces that stand in for Arial."""
    def em(c):
        if c in "ijlI.,:;'!| ":
            return 0.36
        if c in "frt()-":
            return 0.5
        if c in "mwMW":
            return 1.04
        if c.isupper():
            return 0.8
        return 0.7
    return sum(em(c) for c in s)


def fitted(size, s, room):
    """The font size, at most `size`, at which bold `s` fits `room` pixels."""
    return min(size, int(room / text_em(s) * 10) / 10)


def wrap(s, width):
    words, lines, line = s.split(), [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}".strip()
    if line:
        lines.append(line)
    return lines


def paragraph(x, y, s, size, fill, width, weight="normal", anchor="middle", leading=1.3):
    return "\n".join(text(x, y + i * size * leading, line, size, fill, weight, anchor)
                     for i, line in enumerate(wrap(s, width)))


# ------------------------------------------------------------------ icons
def icon_play(cx, cy, r, fill):
    return f'<path d="M{cx - r * 0.5},{cy - r * 0.7} L{cx + r * 0.75},{cy} L{cx - r * 0.5},{cy + r * 0.7} Z" fill="{fill}"/>'


def icon_refresh(cx, cy, r, stroke):
    # three quarters of a circle with an arrow head
    return (f'<path d="M{cx + r},{cy} A{r},{r} 0 1 1 {cx},{cy - r}" fill="none" stroke="{stroke}" '
            f'stroke-width="{r * 0.32:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - r * 0.15},{cy - r * 1.45} L{cx + r * 0.55},{cy - r} L{cx - r * 0.15},{cy - r * 0.55} Z" '
            f'fill="{stroke}"/>')


def icon_export(cx, cy, r, stroke):
    w = r * 0.3
    return (f'<path d="M{cx - r},{cy + r * 0.2} V{cy + r} H{cx + r} V{cy + r * 0.2}" fill="none" stroke="{stroke}" '
            f'stroke-width="{w:.1f}" stroke-linejoin="round" stroke-linecap="round"/>'
            f'<path d="M{cx},{cy + r * 0.45} V{cy - r}" stroke="{stroke}" stroke-width="{w:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - r * 0.55},{cy - r * 0.4} L{cx},{cy - r * 1.05} L{cx + r * 0.55},{cy - r * 0.4}" '
            f'fill="none" stroke="{stroke}" stroke-width="{w:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')


def icon_reset(cx, cy, r, stroke):
    w = r * 0.3
    return (f'<path d="M{cx - r * 0.7},{cy - r * 0.7} A{r},{r} 0 1 0 {cx},{cy - r}" fill="none" stroke="{stroke}" '
            f'stroke-width="{w:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - r * 1.05},{cy - r * 1.15} L{cx - r * 0.45},{cy - r * 0.35} L{cx - r * 1.2},{cy - r * 0.2} Z" fill="{stroke}"/>'
            f'<text x="{cx}" y="{cy + r * 0.38}" font-family="{FONT}" font-size="{r * 1.0:.1f}" font-weight="bold" '
            f'fill="{stroke}" text-anchor="middle">0</text>')


def icon_document(cx, cy, r, stroke):
    w = r * 0.22
    return (f'<path d="M{cx - r * 0.75},{cy - r} H{cx + r * 0.35} L{cx + r * 0.75},{cy - r * 0.6} V{cy + r} H{cx - r * 0.75} Z" '
            f'fill="none" stroke="{stroke}" stroke-width="{w:.1f}" stroke-linejoin="round"/>'
            + "".join(f'<path d="M{cx - r * 0.4},{cy + k * r * 0.4} H{cx + r * 0.4}" stroke="{stroke}" '
                      f'stroke-width="{w * 0.8:.1f}" stroke-linecap="round"/>' for k in (-1, 0, 1)))


def icon_open(cx, cy, r, stroke):
    w = r * 0.28
    return (f'<path d="M{cx + r * 0.2},{cy - r} H{cx + r} V{cy - r * 0.2}" fill="none" stroke="{stroke}" '
            f'stroke-width="{w:.1f}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M{cx + r},{cy - r} L{cx - r * 0.05},{cy + r * 0.05}" stroke="{stroke}" stroke-width="{w:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - r * 0.15},{cy - r * 0.75} H{cx - r} V{cy + r} H{cx + r * 0.75} V{cy + r * 0.15}" '
            f'fill="none" stroke="{stroke}" stroke-width="{w:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')


ICONS = {
    "start_test": icon_play,
    "refresh": icon_refresh,
    "export": icon_export,
    "reset": icon_reset,
    "generate": icon_document,
    "open_report": icon_open,
}

BUTTON_STATES = {
    # state: (fill, ink, edge)
    "normal": (TEAL, WHITE, TEAL_DARK),
    "hover": (CYAN, GREY, TEAL),
    "down": (TEAL_DARK, WHITE, "#0A5F73"),
    "disabled": (GREY_LIGHT, GREY_MID, "#C8C8C8"),
}


def button(kind, state, caption=None):
    fill, ink, edge = BUTTON_STATES[state]
    icon = ICONS[kind]
    offset = 1 if state == "down" else 0
    if caption is None:  # square icon button
        size = 56
        body = (f'<rect x="1.5" y="1.5" width="{size - 3}" height="{size - 3}" rx="10" fill="{fill}" stroke="{edge}" stroke-width="1.5"/>'
                + icon(size / 2 + offset, size / 2 + offset + (2 if kind == "export" else 0), 13, ink))
        return svg(size, size, body)
    width, height = 220, 52
    body = (f'<rect x="1.5" y="1.5" width="{width - 3}" height="{height - 3}" rx="10" fill="{fill}" stroke="{edge}" stroke-width="1.5"/>'
            + (icon(32 + offset, height / 2 + offset, 11, ink) if kind != "start_test" else icon_play(32 + offset, height / 2 + offset, 14, ink))
            + text(131 + offset, height / 2 + 6 + offset, caption, fitted(17, caption, 146), ink, "bold"))
    return svg(width, height, body)


# ------------------------------------------------------------------ product drawings
def pump(x, y, scale=1.0, highlight=None, screen=None, led=GREEN):
    """The compressor seen from the front; its key pad is at (x + 150, y + 110) * scale.

    highlight: which key to ring ("bt", "hist", "test").
    """
    s = scale
    parts = [f'<g transform="translate({x},{y}) scale({s})">',
             '<rect x="0" y="0" width="300" height="200" rx="22" fill="#F4F6F7" stroke="#B9C2C6" stroke-width="3"/>',
             '<rect x="0" y="160" width="300" height="40" rx="0" fill="#E3E8EA"/>',
             '<rect x="0" y="0" width="300" height="200" rx="22" fill="none" stroke="#B9C2C6" stroke-width="3"/>',
             f'<rect x="26" y="24" width="150" height="62" rx="8" fill="{GREY}"/>',
             f'<rect x="34" y="32" width="134" height="46" rx="4" fill="#1E2A2E"/>']
    if screen:
        parts.append(text(101, 63, screen, 20, CYAN, "bold"))
    parts.append(f'<circle cx="250" cy="40" r="9" fill="{led}"/>')
    keys = {"bt": (60, 125), "hist": (120, 125), "test": (180, 125)}
    for name, (kx, ky) in keys.items():
        parts.append(f'<circle cx="{kx}" cy="{ky}" r="18" fill="{TEAL}" stroke="{TEAL_DARK}" stroke-width="2"/>')
    # key symbols: radio waves, clock, check mark
    parts.append(f'<path d="M54,117 L66,131 L60,137 V113 L66,119 L54,133" fill="none" stroke="{WHITE}" stroke-width="2.5" stroke-linejoin="round"/>')
    parts.append(f'<circle cx="120" cy="125" r="9" fill="none" stroke="{WHITE}" stroke-width="2.5"/><path d="M120,119 V125 H125" fill="none" stroke="{WHITE}" stroke-width="2.5" stroke-linecap="round"/>')
    parts.append(f'<path d="M172,125 L178,131 L189,118" fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>')
    if highlight:
        kx, ky = keys[highlight]
        parts.append(f'<circle cx="{kx}" cy="{ky}" r="26" fill="none" stroke="{ORANGE}" stroke-width="4"/>')
    parts.append(f'<rect x="232" y="100" width="44" height="50" rx="6" fill="#D5DCDF"/>')
    for k in range(4):
        parts.append(f'<rect x="238" y="{106 + k * 11}" width="32" height="5" rx="2" fill="#B9C2C6"/>')
    parts.append('</g>')
    return "\n".join(parts)


def mattress(x, y, w, h, cells=8, colour=TEAL, alt=None):
    cw = w / cells
    parts = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{h / 2}" fill="{GREY_LIGHT}"/>']
    for k in range(cells):
        fill = colour if (alt is None or k % 2 == alt) else "#A9DCE8"
        parts.append(f'<rect x="{x + k * cw + 2:.1f}" y="{y + 3}" width="{cw - 4:.1f}" height="{h - 6}" rx="{min(cw, h) / 2 - 2:.1f}" fill="{fill}"/>')
    return "\n".join(parts)


def hand_shape():
    # A pointing hand whose index fingertip is the top-left corner of the picture.
    return svg(96, 96, f'''<g stroke="{GREY}" stroke-width="3" stroke-linejoin="round" fill="#FFE3C8">
<path d="M6,6 C10,2 16,3 19,8 L40,36 L44,30 C48,26 54,28 55,33 L57,36 C61,32 67,34 68,39 L69,42 C73,39 79,41 80,46 L88,66 C92,78 86,90 74,93 L56,95 C48,95 42,91 38,86 L20,62 C17,57 21,52 26,55 L34,61 L4,18 C1,13 2,9 6,6 Z"/>
</g>
<path d="M44,30 L52,44 M57,36 L64,49 M69,42 L75,53" stroke="{GREY}" stroke-width="2.5" stroke-linecap="round" fill="none"/>''')


# ------------------------------------------------------------------ pages
PAGE_TEXTS = {
    "welcome_title": {"fr": "Bienvenue", "gb": "Welcome", "de": "Willkommen", "es": "Bienvenido"},
    "welcome": {
        "fr": "Appuyez sur la touche Bluetooth du compresseur pour lancer la transmission des données.",
        "gb": "Press the Bluetooth key of the compressor to start sending data.",
        "de": "Drücken Sie die Bluetooth-Taste des Kompressors, um die Datenübertragung zu starten.",
        "es": "Pulse la tecla Bluetooth del compresor para iniciar la transmisión de datos.",
    },
    "wait_title": {"fr": "Monitoring en attente", "gb": "Monitoring paused", "de": "Überwachung angehalten",
                   "es": "Monitorización en espera"},
    "wait": {
        "fr": "Le compresseur n'envoie plus de données. Appuyez sur sa touche Bluetooth pour reprendre le monitoring.",
        "gb": "The compressor has stopped sending data. Press its Bluetooth key to resume monitoring.",
        "de": "Der Kompressor sendet keine Daten mehr. Drücken Sie seine Bluetooth-Taste, um die Überwachung fortzusetzen.",
        "es": "El compresor ha dejado de enviar datos. Pulse su tecla Bluetooth para reanudar la monitorización.",
    },
    "hist_title": {"fr": "Téléchargement de l'historique", "gb": "Downloading the history",
                   "de": "Verlauf herunterladen", "es": "Descarga del historial"},
    "hist": {
        "fr": "Maintenez la touche Historique du compresseur appuyée pendant 3 secondes : l'envoi de l'historique démarre et sa progression s'affiche ici.",
        "gb": "Hold the History key of the compressor down for 3 seconds: the history upload starts and its progress is shown here.",
        "de": "Halten Sie die Verlaufstaste des Kompressors 3 Sekunden lang gedrückt: Die Übertragung des Verlaufs beginnt, der Fortschritt wird hier angezeigt.",
        "es": "Mantenga pulsada la tecla Historial del compresor durante 3 segundos: el envío del historial comienza y su progreso se muestra aquí.",
    },
    "test_title": {"fr": "Test de conformité", "gb": "Conformity test", "de": "Konformitätsprüfung",
                   "es": "Prueba de conformidad"},
    "test": {
        "fr": "Branchez le support, puis maintenez la touche Test du compresseur appuyée pendant 3 secondes et cliquez sur Lancer le test.",
        "gb": "Connect the mattress, hold the Test key of the compressor down for 3 seconds, then click Start test.",
        "de": "Schließen Sie die Matratze an, halten Sie die Testtaste des Kompressors 3 Sekunden lang gedrückt und klicken Sie auf Test starten.",
        "es": "Conecte el colchón, mantenga pulsada la tecla Prueba del compresor durante 3 segundos y haga clic en Iniciar prueba.",
    },
    "caption": {"fr": "Outil de maintenance", "gb": "Service tool", "de": "Servicewerkzeug",
                "es": "Herramienta de servicio"},
    "dynamic": {"fr": "Dynamique", "gb": "Dynamic", "de": "Dynamisch", "es": "Dinámico"},
    "care": {"fr": "Soins", "gb": "Care", "de": "Pflege", "es": "Cuidados"},
    "static": {"fr": "Statique", "gb": "Static", "de": "Statisch", "es": "Estático"},
}

BUTTON_CAPTIONS = {
    "start_test": {"fr": "Lancer le test", "gb": "Start test", "de": "Test starten", "es": "Iniciar prueba"},
    "generate": {"fr": "Générer le rapport", "gb": "Create report", "de": "Bericht erstellen", "es": "Generar informe"},
    "open_report": {"fr": "Ouvrir le rapport", "gb": "Open report", "de": "Bericht öffnen", "es": "Abrir informe"},
}


def hose(x, y1, y2):
    return f'<path d="M{x},{y1} V{y2}" stroke="{GREY_MID}" stroke-width="6" stroke-linecap="round"/>'


def welcome(code):
    # Design size 890 x 624; the hand points at (560, 250), the pump's Bluetooth key
    # (key (60, 125) of the pump drawn at scale 1.2 from (488, 100)).
    body = [f'<rect width="890" height="624" fill="{WHITE}"/>',
            f'<circle cx="640" cy="260" r="220" fill="#EEF8FB"/>',
            hose(668, 340, 452),
            pump(488, 100, 1.2, highlight="bt", screen="BT"),
            mattress(470, 450, 396, 50, cells=9),
            paragraph(50, 120, PAGE_TEXTS["welcome_title"][code], 40, TEAL, 18, "bold", "start"),
            paragraph(50, 200, PAGE_TEXTS["welcome"][code], 22, GREY, 32, anchor="start")]
    return svg(890, 624, "\n".join(body))


def monitoring_wait(code):
    # Design size 890 x 450; the hand points at (536, 190), the pump's Bluetooth key
    # (key (60, 125) of the pump drawn at scale 1.2 from (464, 40)).
    body = [f'<rect width="890" height="450" fill="{WHITE}"/>',
            f'<circle cx="620" cy="190" r="190" fill="#EEF8FB"/>',
            hose(644, 280, 380),
            pump(464, 40, 1.2, highlight="bt", screen="- - -", led=ORANGE),
            mattress(446, 378, 396, 46, cells=9),
            paragraph(40, 90, PAGE_TEXTS["wait_title"][code], 32, TEAL, 20, "bold", "start"),
            paragraph(40, 180, PAGE_TEXTS["wait"][code], 20, GREY, 34, anchor="start")]
    return svg(890, 450, "\n".join(body))


def historic(code):
    body = [f'<rect width="890" height="450" fill="{WHITE}"/>',
            f'<circle cx="640" cy="200" r="190" fill="#EEF8FB"/>',
            pump(490, 70, 1.2, highlight="hist", screen="HIST"),
            # a hand pressing the history key, with a 3 s badge
            f'<g transform="translate(634,220) scale(0.8)">{hand_inner()}</g>',
            f'<circle cx="780" cy="330" r="34" fill="{ORANGE}"/>',
            text(780, 342, "3 s", 28, WHITE, "bold"),
            paragraph(40, 90, PAGE_TEXTS["hist_title"][code], 32, TEAL, 20, "bold", "start"),
            paragraph(40, 180, PAGE_TEXTS["hist"][code], 20, GREY, 34, anchor="start")]
    return svg(890, 450, "\n".join(body))


def test_instruction(code):
    body = [f'<rect width="890" height="330" fill="{WHITE}"/>',
            hose(687, 240, 272),
            pump(520, 20, 1.1, highlight="test", screen="TEST"),
            mattress(520, 270, 330, 40, cells=8),
            paragraph(40, 70, PAGE_TEXTS["test_title"][code], 30, TEAL, 24, "bold", "start"),
            paragraph(40, 135, PAGE_TEXTS["test"][code], 20, GREY, 36, anchor="start")]
    return svg(890, 330, "\n".join(body))


def hand_inner():
    inner = hand_shape()
    return inner[inner.index(">", inner.index("<svg")) + 1: inner.rindex("</svg>")]


def caption(code):
    return svg(260, 36, text(256, 25, PAGE_TEXTS["caption"][code], 18, WHITE, "bold", "end"))


def mode_name(code, kind):
    icons = {
        "dynamic": f'<path d="M10,26 C16,10 22,10 28,26 S40,42 46,26" fill="none" stroke="{TEAL}" stroke-width="4" stroke-linecap="round"/>',
        "care": f'<path d="M28,40 C10,28 8,16 16,11 C21,8 26,11 28,16 C30,11 35,8 40,11 C48,16 46,28 28,40 Z" fill="{TEAL}"/>',
        "static": f'<rect x="9" y="16" width="38" height="6" rx="3" fill="{TEAL}"/><rect x="9" y="30" width="38" height="6" rx="3" fill="{TEAL}"/>',
    }
    return svg(180, 52, icons[kind] + text(58, 33, PAGE_TEXTS[kind][code], fitted(20, PAGE_TEXTS[kind][code], 116), GREY, "bold", "start"))


# ------------------------------------------------------------------ state pictures
def state_pictures():
    out = {}
    size = 64

    def dot(fill, ring):
        return svg(size, size, f'<circle cx="32" cy="32" r="24" fill="{fill}" stroke="{ring}" stroke-width="4"/>'
                               f'<circle cx="26" cy="25" r="7" fill="{WHITE}" opacity="0.35"/>')

    out["imgBtnInactif"] = dot(GREY_LIGHT, GREY_MID)
    out["imgBtnActif"] = dot(GREEN, "#1F8444")

    def ab(a_on, b_on):
        def cell(x, on, letter):
            fill = TEAL if on else GREY_LIGHT
            ink = WHITE if on else GREY_MID
            return (f'<rect x="{x}" y="12" width="26" height="40" rx="8" fill="{fill}"/>'
                    + text(x + 13, 40, letter, 20, ink, "bold"))
        return svg(size, size, cell(4, a_on, "A") + cell(34, b_on, "B"))

    out["imgAouB"] = ab(True, False)
    out["imgAetB"] = ab(True, True)

    def cells(pump_on, side):
        # eight cells, every other one inflated; the pump's airflow shown by arrows
        parts = []
        for k in range(4):
            inflated = (k % 2 == 0) == (side == 1)
            fill = TEAL if inflated else "#A9DCE8"
            h = 40 if inflated else 28
            parts.append(f'<rect x="{4 + k * 15}" y="{54 - h}" width="12" height="{h}" rx="6" fill="{fill}"/>')
        if pump_on:
            parts.append(f'<path d="M8,8 H40 M34,3 L41,8 L34,13" fill="none" stroke="{GREEN}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>')
        return svg(size, size, "".join(parts))

    out["imgCellule1"] = cells(True, 1)
    out["imgCellule2"] = cells(True, 2)
    out["imgCellule3"] = cells(False, 1)
    out["imgCellule4"] = cells(False, 2)
    out["imgSearch"] = svg(size, size, f'<circle cx="27" cy="27" r="15" fill="#EEF8FB" stroke="{TEAL}" stroke-width="5"/>'
                                       f'<path d="M38,38 L54,54" stroke="{GREY}" stroke-width="7" stroke-linecap="round"/>')
    out["imgEmpty"] = svg(size, size, "")

    def verdict(ok):
        mark = (f'<path d="M19,33 L28,42 L46,22" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
                if ok else
                f'<path d="M22,22 L42,42 M42,22 L22,42" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>')
        return svg(size, size, f'<circle cx="32" cy="32" r="27" fill="{GREEN if ok else RED}"/>' + mark)

    out["Conforme"] = verdict(True)
    out["NonConforme"] = verdict(False)

    def mattress_verdict(ok):
        colour = GREEN if ok else RED
        mark = (f'<path d="M60,18 L67,25 L80,10" fill="none" stroke="{WHITE}" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>'
                if ok else
                f'<path d="M63,11 L77,25 M77,11 L63,25" stroke="{WHITE}" stroke-width="4.5" stroke-linecap="round"/>')
        return svg(96, 64, mattress(4, 30, 80, 26, cells=6, colour=colour) + f'<circle cx="70" cy="18" r="16" fill="{colour}"/>' + mark)

    out["SupportConforme"] = mattress_verdict(True)
    out["SupportNonConforme"] = mattress_verdict(False)

    # "Testing": eight frames of a turning ring of dots; "loader": eight frames of a filling bar.
    for frame in range(8):
        dots = []
        for k in range(8):
            import math
            a = math.radians(k * 45 - 90)
            age = (frame - k) % 8
            opacity = max(0.15, 1 - age * 0.12)
            dots.append(f'<circle cx="{32 + 20 * math.cos(a):.1f}" cy="{32 + 20 * math.sin(a):.1f}" r="5.5" fill="{TEAL}" opacity="{opacity:.2f}"/>')
        out[f"Testing_{frame}"] = svg(size, size, "".join(dots))
        segments = []
        for k in range(8):
            on = k <= frame
            segments.append(f'<rect x="{6 + k * 11}" y="20" width="8" height="24" rx="3" fill="{TEAL if on else GREY_LIGHT}"/>')
        out[f"loader_{frame}"] = svg(96, 64, "".join(segments))
    out["Testing"] = out["Testing_0"]
    out["loader"] = out["loader_0"]

    out["test1"] = svg(160, 110, pump(5, 5, 0.5, highlight="test", screen="TEST"))
    out["test2"] = svg(160, 110, pump(5, 5, 0.5, screen="OK") + mattress(5, 80, 150, 24, cells=6))
    out["ModeTest"] = svg(size, size, f'<rect x="4" y="14" width="56" height="36" rx="8" fill="{ORANGE}"/>'
                                      + text(32, 38, "TEST", 15, WHITE, "bold"))
    return out


def flags():
    w, h = 32, 26
    frame = f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="none" stroke="#8A8A8A" stroke-width="1"/>'
    fr = (f'<rect width="{w}" height="{h}" fill="#FFFFFF"/><rect width="{w / 3:.3f}" height="{h}" fill="#0055A4"/>'
          f'<rect x="{2 * w / 3:.3f}" width="{w / 3:.3f}" height="{h}" fill="#EF4135"/>')
    de = (f'<rect width="{w}" height="{h / 3:.3f}" fill="#000000"/><rect y="{h / 3:.3f}" width="{w}" height="{h / 3:.3f}" fill="#DD0000"/>'
          f'<rect y="{2 * h / 3:.3f}" width="{w}" height="{h / 3:.3f}" fill="#FFCE00"/>')
    es = (f'<rect width="{w}" height="{h}" fill="#AA151B"/><rect y="{h / 4}" width="{w}" height="{h / 2}" fill="#F1BF00"/>')
    gb = (f'<rect width="{w}" height="{h}" fill="#012169"/>'
          f'<path d="M0,0 L{w},{h} M{w},0 L0,{h}" stroke="#FFFFFF" stroke-width="5"/>'
          f'<path d="M0,0 L{w},{h} M{w},0 L0,{h}" stroke="#C8102E" stroke-width="1.8"/>'
          f'<path d="M{w / 2},0 V{h} M0,{h / 2} H{w}" stroke="#FFFFFF" stroke-width="8"/>'
          f'<path d="M{w / 2},0 V{h} M0,{h / 2} H{w}" stroke="#C8102E" stroke-width="4.5"/>')
    return {code: svg(w, h, body + frame) for code, body in {"fr": fr, "gb": gb, "de": de, "es": es}.items()}


def logo():
    # White word mark for the grey title bar (47 pixels high).
    return svg(250, 36, f'''<g transform="translate(2,2)">
<circle cx="16" cy="16" r="15" fill="{TEAL}"/>
<path d="M8,21 C11,13 14,13 16,18 C18,23 21,23 24,11" fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round"/>
</g>
<text x="40" y="25" font-family="{FONT}" font-size="21" font-weight="bold" fill="{WHITE}">Brevion</text>
<text x="146" y="25" font-family="{FONT}" font-size="21" fill="{CYAN}">Connect</text>''')


def section_icon(kind, active):
    ink = GREY if active else CYAN
    if kind == "monitoring":
        body = f'<path d="M3,17 H10 L14,7 L19,27 L23,13 L26,17 H33" fill="none" stroke="{ink}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>'
    elif kind == "report":
        # a sheet with its lines and a folded corner
        body = (f'<path d="M9,4 H22 L28,10 V32 H9 Z" fill="none" stroke="{ink}" stroke-width="3" stroke-linejoin="round"/>'
                f'<path d="M14,15 H23 M14,21 H23 M14,27 H20" fill="none" stroke="{ink}" stroke-width="2.5" stroke-linecap="round"/>')
    elif kind == "maintenance":
        # a spanner
        body = (f'<path d="M24,5 A8,8 0 1 0 31,12 L26,14 L22,10 Z" fill="{ink}"/>'
                f'<path d="M21,15 L7,29" fill="none" stroke="{ink}" stroke-width="5" stroke-linecap="round"/>')
    elif kind == "pumps":
        # a list of serviced pumps: a row of three, each with its mark
        body = (f'<circle cx="8" cy="9" r="3" fill="{ink}"/><circle cx="8" cy="18" r="3" fill="{ink}"/>'
                f'<circle cx="8" cy="27" r="3" fill="{ink}"/>'
                f'<path d="M15,9 H31 M15,18 H31 M15,27 H27" fill="none" stroke="{ink}" stroke-width="3" stroke-linecap="round"/>')
    else:
        body = (f'<circle cx="18" cy="18" r="13" fill="none" stroke="{ink}" stroke-width="3"/>'
                f'<path d="M18,10 V18 H24" fill="none" stroke="{ink}" stroke-width="3" stroke-linecap="round"/>')
    return svg(36, 36, body)


def main():
    for code in LANGS:
        folder = ROOT / "lang" / code
        for kind in ICONS:
            for state in BUTTON_STATES:
                caption_text = BUTTON_CAPTIONS.get(kind, {}).get(code)
                write(folder / f"btn_{kind}_{state}.svg", button(kind, state, caption_text))
        write(folder / "welcome.svg", welcome(code))
        write(folder / "monitoring_wait.svg", monitoring_wait(code))
        write(folder / "historic.svg", historic(code))
        write(folder / "test_instruction.svg", test_instruction(code))
        write(folder / "caption.svg", caption(code))
        for kind in ("dynamic", "care", "static"):
            write(folder / f"mode_{kind}.svg", mode_name(code, kind))

    files = []

    def res(name, content):
        write(RES / name, content)
        files.append(name)

    res("logo.svg", logo())
    hand = hand_shape()
    res("hand.svg", hand)
    for code, content in flags().items():
        res(f"flags/{code}.svg", content)
    for name, content in state_pictures().items():
        res(f"state/{name}.svg", content)
    for kind in ("monitoring", "history", "report", "maintenance", "pumps"):
        res(f"sections/{kind}_off.svg", section_icon(kind, False))
        res(f"sections/{kind}_on.svg", section_icon(kind, True))
    # The designed (French) pages, shown until a language file names its own.
    res("pages/welcome.svg", welcome("fr"))
    res("pages/monitoring_wait.svg", monitoring_wait("fr"))
    res("pages/historic.svg", historic("fr"))
    res("pages/test_instruction.svg", test_instruction("fr"))

    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    qrc += [f'    <file>{name}</file>' for name in sorted(files)]
    qrc += ['</qresource>', '</RCC>']
    write(RES / "brevion.qrc", "\n".join(qrc) + "\n")


if __name__ == "__main__":
    main()
