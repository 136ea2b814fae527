# The programs for the browser: each in build-web/site/<target>/ (its page,
# script, WebAssembly and icon), the page's shared script and style beside
# them, and an index page of them all. Every file is static and from here:
# nothing is fetched at build or run time, and no page names an address
# outside the site.
set(DRAWING_SITE ${CMAKE_BINARY_DIR}/site)
set(web ${CMAKE_SOURCE_DIR}/runtime/web)
set(page_files ${web}/page/drawing-page.js ${web}/page/drawing.css ${web}/page/isolation.js
  ${web}/page/warmup.js)

drawing_read_programs(program_entries) # cmake/programs.cmake
set(DRAWING_WEB_TARGETS "")
set(index_entries "")
foreach(entry IN LISTS program_entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 folder)
  list(GET fields 1 target)
  list(GET fields 2 name)
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  set(out ${DRAWING_SITE}/${target})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE runtime)
  # The program's main runs on its own thread (a Web Worker), so that its
  # long handlers and its input boxes, which wait, never hold the page.
  target_link_options(${target} PRIVATE "SHELL:-s PROXY_TO_PTHREAD=1" "SHELL:-s INITIAL_MEMORY=268435456"
    "SHELL:-s ENVIRONMENT=web,worker" "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall']"
    "SHELL:-s EXPORTED_FUNCTIONS=['_main','_rt_web_post','_rt_web_picture_commands','_rt_web_grid','_rt_web_readout']")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out} OUTPUT_NAME ${target} SUFFIX ".js")
  set(DRAWING_WEB_NAME ${name})
  set(DRAWING_WEB_TARGET ${target})
  configure_file(${web}/page/program.html.in ${out}/index.html @ONLY)
  configure_file(${dir}/${target}.svg ${out}/${target}.svg COPYONLY)
  list(APPEND DRAWING_WEB_TARGETS ${target})
  list(APPEND index_entries "${target}|${name}|${dir}/${target}.about")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/${target}.about)
endforeach()
foreach(f IN LISTS page_files)
  get_filename_component(base ${f} NAME)
  configure_file(${f} ${DRAWING_SITE}/${base} COPYONLY)
endforeach()

# The index: each program's name, icon and the line that sums it up in
# Russian, from its about file.
set(cards "")
foreach(entry IN LISTS index_entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 target)
  list(GET fields 1 name)
  list(GET fields 2 about)
  file(STRINGS ${about} summary REGEX "^summary\\.ru:" ENCODING UTF-8)
  string(REGEX REPLACE "^summary\\.ru:[ \t]*" "" summary "${summary}")
  string(APPEND cards "    <li><a href=\"${target}/\"><img src=\"${target}/${target}.svg\" alt=\"\" width=\"64\" height=\"64\">"
                      "<span class=\"name\">${name}</span><span class=\"summary\">${summary}</span></a></li>\n")
endforeach()
set(DRAWING_WEB_CARDS "${cards}")
configure_file(${web}/page/index.html.in ${DRAWING_SITE}/index.html @ONLY)
add_custom_target(site ALL DEPENDS ${DRAWING_WEB_TARGETS})
