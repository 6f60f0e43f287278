# The interface styles, each made from stylesheet.css.in: its name, what it looks like, the
# folder of arrow and check images it takes, its corner radii (small, normal, large, in
# unscaled pixels) and its colours (red, green and blue in hexadecimal).

set(dark
  WINDOW=2b2d31 BASE=1e2024 ALTERNATE_BASE=23252a PANEL=25272b RAISED=35383e
  HOVER=3f434a ITEM_HOVER=2c3036 EDGE=1e2024 BORDER=44484f BORDER_HOVER=5a5f67
  VIEW_BORDER=1b1d20 TEXT=d4d7dc MUTED=8e939b DISABLED=62666d DISABLED_FILL=2e3035
  DISABLED_BORDER=393c41 ACCENT=3d8fd6 ACCENT_HOVER=4fa0e6 LINK_HOVER=8cc4f5
  SELECTION=2f5f8f INACTIVE_SELECTION=3a3f47 SELECTED_TEXT=ffffff CURRENT_TAB_TEXT=ffffff
  HANDLE=d4d7dc HANDLE_BORDER=1e2024 HANDLE_HOVER=ffffff)

set(light
  WINDOW=f3f4f6 BASE=ffffff ALTERNATE_BASE=f6f7f9 PANEL=e9ebee RAISED=fbfbfc
  HOVER=dde3ea ITEM_HOVER=eef3f9 EDGE=d0d4da BORDER=c4c9d0 BORDER_HOVER=9aa1ab
  VIEW_BORDER=c4c9d0 TEXT=1f2328 MUTED=5c636d DISABLED=a3a8b0 DISABLED_FILL=eceef1
  DISABLED_BORDER=d7dbe0 ACCENT=2b7bd0 ACCENT_HOVER=1f6fc2 LINK_HOVER=155a9e
  SELECTION=3a86d8 INACTIVE_SELECTION=8fa9c7 SELECTED_TEXT=ffffff CURRENT_TAB_TEXT=000000
  HANDLE=fbfbfc HANDLE_BORDER=9aa1ab HANDLE_HOVER=2b7bd0)

kv_style(Dark "a dark workspace with a blue accent" dark "2;3;4" ${dark})
kv_style(Light "a light workspace with a blue accent" light "2;3;4" ${light})
