# Writes the page (index.html) into the site with the sizes of the code and the data it loads,
# so its one loading bar can tell how far the start has come:
#   cmake -DIN=index.html -DSITE=build-web/site -P cmake/WebPage.cmake
file(SIZE ${SITE}/cubeharbor.wasm wasm_bytes)
file(SIZE ${SITE}/cubeharbor.data data_bytes)
file(READ ${IN} page)
string(REPLACE "@WASM_BYTES@" "${wasm_bytes}" page "${page}")
string(REPLACE "@DATA_BYTES@" "${data_bytes}" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
