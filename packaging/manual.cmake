# Turns one Markdown file into a standalone HTML page: cmake -DCMARK= -DIN= -DOUT= -DTITLE= -P
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
string(REPLACE "docs/platform.md" "platform.html" body "${body}")
file(WRITE ${OUT} "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>${TITLE}</title>\n<style>body{max-width:50em;margin:2em auto;padding:0 1em;font-family:sans-serif;line-height:1.45}pre{background:#f4f4f4;padding:.6em;overflow-x:auto}table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em}</style>\n</head><body>\n${body}</body></html>\n")
