#!/usr/bin/env python3
"""Writes the in-scene UI content: the HUD templates of the two AR scenes, the popup templates of
the HUD, and their icon pictures. The JSON and PNG files it writes are committed; edit this script
and run it again (python3 scripts/make_ui_content.py) rather than editing them by hand.

The two HUD templates differ only in the loading message's type: a template copy cannot change a
field of the template, so each AR scene embeds its own ("HUD" in "AR", "MarkerHUD" in "MarkerAR").
"""
import json
import math
import os
import re
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))  # png_file sits beside this script
from png_file import png_bytes  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent / "content"
TEMPLATES = ROOT / "templates"
IMAGES = ROOT / "IMAGE" / "ui"

WHITE = [1, 1, 1, 1]
INK = [0.13, 0.12, 0.2, 1]
DARK = [0.08, 0.07, 0.16, 0.72]
ACCENT = [0.36, 0.3, 0.72, 1]
CLEAR = [0, 0, 0, 0]


# --- pictures -----------------------------------------------------------------------------------

def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1 at the pixel centre, 4x4 supersampled."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 16
            rgb = [c / acc[3] if acc[3] else 0 for c in acc[:3]]
            rows.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in rgb + [a])

    png = png_bytes(width, height, rows)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def disc_icon(inside):
    """A white disc on a dark ring, with `inside(u, v)` (u, v in -1..1) drawn in ink."""
    def pixel(x, y, size=120):
        u, v = (x / size) * 2 - 1, (y / size) * 2 - 1
        r = math.hypot(u, v)
        if r > 0.98:
            return (0, 0, 0, 0)
        if r > 0.88:
            return (*ACCENT[:3], 1)
        return (*INK[:3], 1) if inside(u, v) else (1, 1, 1, 0.92)
    return pixel


def pause_shape(u, v):
    return abs(v) < 0.42 and (0.12 < abs(u) < 0.32)


def play_shape(u, v):
    # A triangle pointing right, its centre of mass at the disc centre.
    return -0.28 < u < 0.44 and abs(v) < (0.44 - u) * 0.62


def gear_shape(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    teeth = 0.52 + (0.12 if math.cos(8 * a) > 0.3 else 0)
    return r < teeth and r > 0.2


def camera_shape(u, v):
    body = abs(u) < 0.55 and -0.35 < v < 0.32
    top = abs(u + 0.05) < 0.2 and -0.48 < v <= -0.35
    lens = math.hypot(u, v) < 0.22
    ring = math.hypot(u, v) < 0.14
    return (body or top) and (not lens or ring)


def menu_shape(u, v):
    return abs(u) < 0.45 and any(abs(v - c) < 0.07 for c in (-0.28, 0, 0.28))


def reset_shape(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    arc = 0.3 < r < 0.44 and not (-1.9 < a < -1.1)
    head = abs(u - 0.05) < 0.2 and -0.6 < v < -0.24 and (u - 0.05) > (v + 0.42) * 0.9 - 0.05
    return arc or head


def marker_picture(x, y, size=512):
    """The printed picture of the marker scene: a framed emblem with an irregular block border."""
    u, v = x / size, y / size
    if u < 0.06 or u > 0.94 or v < 0.06 or v > 0.94:
        return (*INK[:3], 1)
    cell = int(u * 16), int(v * 16)
    if u < 0.16 or u > 0.84 or v < 0.16 or v > 0.84:
        on = ((cell[0] * 7 + cell[1] * 13 + cell[0] * cell[1]) % 5) < 2
        return (*INK[:3], 1) if on else (1, 1, 1, 1)
    cu, cv = u - 0.5, v - 0.5
    r = math.hypot(cu, cv)
    a = math.atan2(cv, cu)
    star = r < 0.2 + 0.09 * math.cos(5 * a)
    if star:
        return (*ACCENT[:3], 1)
    if 0.27 < r < 0.31:
        return (*INK[:3], 1)
    return (1, 0.97, 0.88, 1)


def write_pictures():
    icons = {"pause": pause_shape, "play": play_shape, "setting": gear_shape, "camera": camera_shape,
             "menu": menu_shape, "reset": reset_shape}
    for name, shape in icons.items():
        write_png(IMAGES / f"{name}.png", 120, 120, disc_icon(shape))
    write_png(IMAGES / "marker.png", 512, 512, marker_picture)


# --- object trees -------------------------------------------------------------------------------

def node(name, components=(), children=(), position=None, active=True, scale=None):
    n = {"name": name, "layer": "UI"}
    if position is not None:
        n["position"] = [position[0], position[1], 0]
    if scale is not None:
        n["scale"] = scale
    if not active:
        n["active"] = False
    n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def rect(w, h, anchor=None, pivot=None):
    """A rect of w x h; `anchor` (a point of the parent in fractions of its size, the centre by
    default) keeps it at its distance from that edge or corner on every screen."""
    r = {"type": "UiRect", "size": [w, h]}
    if anchor is not None:
        r["anchor"] = list(anchor)
    if pivot is not None:
        r["pivot"] = list(pivot)
    return r


def image(color, sprite=None, hits=True):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = f"IMAGE/ui/{sprite}"
    if not hits:
        c["raycastTarget"] = False
    return c


def text(value, size, color=INK, align="MiddleCenter"):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "raycastTarget": False}


def label(value, w, h, size, color=WHITE, align="MiddleCenter", position=(0, 0)):
    return node("Label", [rect(w, h), text(value, size, color, align)], position=position)


def button(name, position, w, h, caption=None, sprite=None, color=None, caption_size=36, anchor=None):
    comps = [rect(w, h, anchor), image(color or (WHITE if sprite else DARK), sprite), {"type": "Button"}]
    kids = [label(caption, w - 16, h - 8, caption_size)] if caption else []
    return node(name, comps, kids, position=position)


def text_node(name, value, w, h, size, position, color=INK, align="MiddleCenter"):
    return node(name, [rect(w, h), text(value, size, color, align)], position=position)


# --- the HUD ------------------------------------------------------------------------------------

HINTS = {
    "magicText": "妖精がエルヴァーンを呼ぶ魔法をかけているよ…",
    "notPlaneDetectedText": "床や机にカメラを向けて、ゆっくり動かしてね",
    "planeDetectedText": "平面が見つかったよ！画面をタップしてエルヴァーンを呼び出そう",
    "elvarnTapText": "眠っているエルヴァーンをタップして起こしてあげよう",
    "lostTrackingText": "エルヴァーンを見失ったよ。床にカメラを向けて、もう一度タップしてね",
    "leaveText": "エルヴァーンが元の世界へ帰っていくよ",
    "planeSearchFailedText": "平面が見つからないよ。明るい場所で、模様のある床や机を映してみてね",
    "markerSearchText": "マーカーの絵にカメラを向けてね",
    "elvarnBodyTapMessageText": "頭や手にさわると、エルヴァーンが反応するよ",
    "whisperText": "エルヴァーンが何か伝えたいみたい。そっと近づいてみよう",
}

MOTIONS = [("SleepButton", "ねむる"), ("WaitButton", "まつ"), ("MagicButton", "まほう"),
           ("WhisperButton", "ささやき"), ("GobackButton", "かえる")]


def hud(name, loading_type):
    motion_buttons = [button(n, (0, 300 - 150 * i), 220, 120, caption, color=ACCENT)
                      for i, (n, caption) in enumerate(MOTIONS)]
    sub_popup = dict(HINTS)
    sub_popup.update({"type": "SubPopup", "subPopupText": "SubPopup/Text"})
    manager = {
        "type": "GameUIManager",
        "titleButton": "TitleButton",
        "CaptureButton": "CaptureButton",
        "ErrorPopupPrefab": "ErrorPopup",
        "CapturePreviewPopupPrefab": "CapturePreviewPopup",
        "actionListButton": "ActionListButton",
        "actionList": "ActionList",
        "pauseButton": "PauseButton",
        "settingButton": "SettingButton",
        "settingPopupPrefab": "SettingPopup",
        "waitButton": "ActionList/WaitButton",
        "magicButton": "ActionList/MagicButton",
        "whisperButton": "ActionList/WhisperButton",
        "gobackButton": "ActionList/GobackButton",
        "loadingMessage": "LoadingMessage",
        "simpleMessagePopupPrefab": "SimpleMessagePopup",
        "resetButton": "ResetButton",
        "sleepButton": "ActionList/SleepButton",
        "pauseImage": "IMAGE/ui/pause",
        "playImage": "IMAGE/ui/play",
        "howToPlayPopupPrefab": "HowToPlayPopup",
        "howToPlayFirstPopupPrefab": "HowToPlayFirstPopup",
        "whiteBack": "WhiteBack",
    }
    children = [
        # Below every control; touches pass through it even when it is opaque.
        node("WhiteBack", [rect(4000, 4000), image([1, 1, 1, 0], hits=False)]),
        # On a plate, so that it reads over the brightest camera picture.
        node("LoadingMessage", [rect(720, 100), image([0.05, 0.04, 0.12, 0.72], hits=False),
                                {"type": "LoadingMessage", "messageType": loading_type,
                                 "loadingMessageText": "LoadingMessage/Text"}],
             [node("Text", [rect(680, 80), text("Loading...", 44, WHITE)])], position=(0, -520)),
        # Its own canvas, so a photo can leave the hint out. Below the right-hand buttons.
        node("SubPopup", [rect(1000, 150, (0.5, 1)), image([0.05, 0.04, 0.12, 0.66], hits=False), {"type": "Canvas"},
                          sub_popup],
             [text_node("Text", "", 940, 130, 40, (0, 0), WHITE)], position=(0, -520)),
        # Each control keeps its distance from its corner or edge of the screen.
        button("TitleButton", (110, -80), 180, 100, "タイトル", caption_size=34, anchor=(0, 1)),
        button("SettingButton", (-90, -80), 120, 120, sprite="setting", anchor=(1, 1)),
        button("PauseButton", (-90, -220), 120, 120, sprite="pause", anchor=(1, 1)),
        button("ResetButton", (-90, -360), 120, 120, sprite="reset", anchor=(1, 1)),
        button("CaptureButton", (0, 130), 180, 180, sprite="camera", anchor=(0.5, 0)),
        button("ActionListButton", (-120, 130), 180, 180, sprite="menu", anchor=(1, 0)),
        node("ActionList", [rect(260, 780, (1, 0)), image(DARK)], motion_buttons, position=(-140, 670), active=False),
    ]
    # Expand: the canvas is at least the 1080 x 1920 reference both ways, so the layout fits any
    # screen from 16:9 to 21:9 and 4:3, and the anchored controls spread out to the edges.
    root = node(name, [{"type": "Canvas", "sortOrder": 10, "screenMatchMode": "Expand"}, {"type": "UiRect"}, manager],
                children)
    return {"root": root}


# --- popups -------------------------------------------------------------------------------------

def popup(name, component, w, h, title, panel_children, close_caption="とじる", extra_children=()):
    component = dict(component)
    component.update({"popup": "Popup", "closeButton": "Popup/CloseButton", "contentsRect": "Popup/Contents",
                      "outArea": "OutArea"})
    panel = node("Popup", [rect(w, h), image([0.98, 0.97, 1, 1])], [
        text_node("Title", title, w - 80, 90, 52, (0, h / 2 - 80)),
        node("Contents", [rect(w - 80, h - 320)], panel_children, position=(0, 10)),
        button("CloseButton", (0, -h / 2 + 95), 340, 110, close_caption, color=ACCENT, caption_size=40),
    ], scale=[0, 0, 0])
    children = [node("OutArea", [rect(4000, 4000), image(CLEAR)]), panel, *extra_children]
    return {"root": node(name, [rect(1080, 1920), component], children)}


ERROR_TEXTS = {
    "iOSCameraErrorMessage": "カメラへのアクセスが許可されていません。\n「設定」アプリの「プライバシーとセキュリティ」→「カメラ」で、このアプリを許可してください。",
    "AndroidCameraErrorMessage": "カメラへのアクセスが許可されていません。\n端末の「設定」→「アプリ」からこのアプリを選び、「権限」でカメラを許可してください。",
    "notSupportDeviceMessage": "お使いの端末はARに対応していないため、このアプリをご利用いただけません。\nOKを押すとアプリを終了します。",
    "MediaSaveErrorMessage": "写真を保存するには、写真へのアクセスを許可してください。\n端末の「設定」からこのアプリの写真へのアクセスを許可できます。",
    "MediaSaveFailedMessage": "写真を保存できませんでした。\n端末の空き容量を確かめて、もう一度「保存」を押してください。",
    "MarkerModeUnlockMessage": "最後まで遊んでくれてありがとう！\nタイトル画面から「マーカーモード」で遊べるようになりました。",
    "MarkerModeFirstMessage": "マーカーモードへようこそ！\n印刷したマーカーの絵か、設定の「マーカー」で表示した絵にカメラを向けると、エルヴァーンが現れます。",
}


def error_popup():
    comp = {"type": "ErrorPopup", "errorMessage": "Popup/Contents/Message", "errorTitle": "Popup/Title"}
    comp.update(ERROR_TEXTS)
    return popup("ErrorPopup", comp, 900, 700, "カメラアクセス許可",
                 [text_node("Message", "", 800, 360, 36, (0, 0))], close_caption="OK")


def simple_message_popup():
    comp = {"type": "SimpleMessagePopup", "messageText": "Popup/Contents/Message"}
    return popup("SimpleMessagePopup", comp, 900, 600, "おしらせ", [text_node("Message", "", 800, 260, 36, (0, 0))])


HOW_TO_PLAY = [
    ("エルヴァーンを呼び出す", "床や机にカメラを向けて、ゆっくり動かすと平面が見つかります。見つかった場所をタップすると、眠っているエルヴァーンが現れます。タップして起こしてあげましょう。"),
    ("アクションメニュー", "右下のボタンでメニューを開き、「ねむる」「まつ」「まほう」「ささやき」を選ぶと、エルヴァーンがいろいろな姿を見せてくれます。"),
    ("ふれあう", "頭や手にさわると反応します。ささやいているときは、スマートフォンを持ってそっと近づいてみましょう。二本の指でつまむと大きさが変わります。"),
    ("もう一つの世界", "ポータルをくぐると、エルヴァーンの世界に入れます。"),
    ("写真・そのほか", "カメラボタンで写真を撮って、保存や共有ができます。一時停止ボタンで動きを止め、リセットボタンで置き直せます。"),
]


def how_to_play_popup():
    sections = []
    y = 560
    for i, (title, body) in enumerate(HOW_TO_PLAY):
        sections.append(node(f"Page{i + 1}", [rect(820, 250)], [
            text_node("Heading", title, 820, 60, 40, (0, 95), ACCENT, "MiddleLeft"),
            text_node("Body", body, 820, 180, 30, (0, -30), INK, "UpperLeft"),
        ], position=(0, y)))
        y -= 280
    comp = {"type": "HowToPlayPopup", "scrollView": "Popup/Contents/ScrollView"}
    return popup("HowToPlayPopup", comp, 960, 1640, "あそびかた",
                 [node("ScrollView", [rect(880, 1380)], sections)])


def how_to_play_first_popup():
    body = ("エルヴァーンが目を覚ましました！\n\n右下のメニューからアクションを選んだり、頭や手にさわったりして、"
            "いっしょに過ごしてみましょう。\n\n「まほう」を見せてもらい、「ささやき」に耳を傾けると…？")
    return popup("HowToPlayFirstPopup", {"type": "PopupBase"}, 900, 900, "あそびかた",
                 [text_node("Message", body, 800, 560, 36, (0, 0), INK, "UpperLeft")], close_caption="はじめる")


def slider(name, caption, y):
    return node(name + "Row", [rect(760, 140)], [
        text_node("Caption", caption, 200, 80, 38, (-280, 0), INK, "MiddleLeft"),
        # The track, the fill from its left edge to the level and the handle at the level.
        node(name, [rect(480, 56), image([0.82, 0.8, 0.92, 1]),
                    {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                     "fillRect": f"Popup/Contents/{name}Row/{name}/Fill",
                     "handleRect": f"Popup/Contents/{name}Row/{name}/Handle"}],
             [node("Fill", [rect(240, 56, (0, 0.5), (0, 0.5)), image([0.36, 0.3, 0.72, 1], hits=False)]),
              node("Handle", [rect(48, 88), image([0.2, 0.16, 0.45, 1], hits=False)])],
             position=(100, 0)),
    ], position=(0, y))


def setting_popup():
    comp = {"type": "SettingPopup", "bgmSlider": "Popup/Contents/BgmSliderRow/BgmSlider",
            "voiceSlider": "Popup/Contents/VoiceSliderRow/VoiceSlider",
            "howToPlayButton": "Popup/Contents/HowToPlayButton", "markerButton": "Popup/Contents/MarkerButton",
            "marker": "Marker"}
    contents = [
        slider("BgmSlider", "サウンド", 220),
        slider("VoiceSlider", "ボイス", 60),
        button("HowToPlayButton", (-190, -150), 340, 110, "あそびかた", color=ACCENT, caption_size=38),
        button("MarkerButton", (190, -150), 340, 110, "マーカー", color=ACCENT, caption_size=38),
    ]
    overlay = node("Marker", [rect(4000, 4000), image([0.02, 0.02, 0.05, 0.88])], [
        node("Picture", [rect(900, 900), image(WHITE, "marker")], position=(0, 80)),
        text_node("Hint", "タップでとじる", 800, 80, 40, (0, -480), WHITE),
    ], active=False)
    return popup("SettingPopup", comp, 900, 860, "せってい", contents, extra_children=[overlay])


def write_json(name, doc):
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    out = json.dumps(doc, ensure_ascii=False, indent=2)
    # Number lists (sizes, colours, positions) on one line.
    out = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]", lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", out)
    (TEMPLATES / f"{name}.json").write_text(out + "\n", encoding="utf-8")


def main():
    write_pictures()
    write_json("HUD", hud("HUD", "PLANE_SEARCH"))
    write_json("MarkerHUD", hud("HUD", "MARKER_SEARCH"))
    write_json("ErrorPopup", error_popup())
    write_json("SimpleMessagePopup", simple_message_popup())
    write_json("HowToPlayPopup", how_to_play_popup())
    write_json("HowToPlayFirstPopup", how_to_play_first_popup())
    write_json("SettingPopup", setting_popup())


if __name__ == "__main__":
    main()
