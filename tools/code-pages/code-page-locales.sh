# A locale for each ANSI code page, one whose ANSI code page it is under wine
# (wine's follows LC_ALL): code page and locale name, sourced by the scripts
# that run programs under each code page, and by ./dev setup, which makes
# the locales.
CODE_PAGE_LOCALES="874:th_TH 932:ja_JP 936:zh_CN 949:ko_KR 950:zh_TW 1250:pl_PL 1251:ru_RU 1252:en_US
  1253:el_GR 1254:tr_TR 1255:he_IL 1256:ar_SA 1257:lt_LT 1258:vi_VN"
