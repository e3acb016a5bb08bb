# The subsystems of src/ and the ones each may use: the single table behind both the link
# graph and the include check (check_layers.cmake), so a layer that reaches upwards fails the
# build. Lowest first; a subsystem may use the ones it names and, through them, theirs.
set(ZV_LAYERS common platform settings analysis watchlists run chart backtest company download screener app)
set(ZV_USES_common "")
set(ZV_USES_platform common)
set(ZV_USES_settings platform)
set(ZV_USES_analysis settings)
set(ZV_USES_watchlists platform)
set(ZV_USES_run analysis)
# The chart (its view window, status text and pictures) is for the front ends: no subsystem here uses it.
set(ZV_USES_chart run)
set(ZV_USES_backtest run)
set(ZV_USES_company run watchlists)
set(ZV_USES_download analysis watchlists run)
set(ZV_USES_screener company watchlists)
set(ZV_USES_app backtest company download screener)
# A link that must point upwards for a while is listed as ZV_UPWARD_<layer>; none may close a
# cycle (the check fails on one), and today there is none.

# Creates zorvanes_<name> from src/<name>/*.cpp, linked to the layers it uses.
function(zv_add_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(sources)
    add_library(zorvanes_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()  # a subsystem not written yet
    add_library(zorvanes_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(zorvanes_${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  foreach(dep ${ZV_USES_${name}} ${ZV_UPWARD_${name}})
    target_link_libraries(zorvanes_${name} ${scope} zorvanes_${dep})
  endforeach()
endfunction()

foreach(layer ${ZV_LAYERS})
  zv_add_layer(${layer})
endforeach()
target_link_libraries(zorvanes_run PUBLIC Threads::Threads)
# libcurl is loaded by the HTTP client on its first request, not linked (platform/curl_library):
# only its headers are needed here, of the oldest version the client accepts at run time.
find_package(CURL 7.85 REQUIRED)
target_include_directories(zorvanes_platform PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(zorvanes_platform PRIVATE ${CMAKE_DL_LIBS})
# The HTTP client inflates answers itself: curl ends a gzip stream cut short without an error.
find_package(ZLIB REQUIRED)
target_link_libraries(zorvanes_platform PRIVATE ZLIB::ZLIB)
find_package(SQLite3 REQUIRED)
target_link_libraries(zorvanes_platform PRIVATE SQLite::SQLite3)
# The chart service answers in JSON.
find_package(nlohmann_json 3 CONFIG REQUIRED)
target_link_libraries(zorvanes_download PRIVATE nlohmann_json::nlohmann_json)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/common/version.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS ZORVANES_VERSION="${PROJECT_VERSION}")

# Everything of the core, for the programs, tests, benchmarks and fuzz targets on top.
add_library(zorvanes_core INTERFACE)
foreach(layer ${ZV_LAYERS})
  target_link_libraries(zorvanes_core INTERFACE zorvanes_${layer})
endforeach()

# The include check runs with every build.
set(ZV_LAYER_TABLE "")
foreach(layer ${ZV_LAYERS})
  string(REPLACE ";" "," uses "-;${ZV_USES_${layer}}")
  string(REPLACE ";" "," upward "-;${ZV_UPWARD_${layer}}")
  list(APPEND ZV_LAYER_TABLE "${layer}:${uses}:${upward}")
endforeach()
string(REPLACE ";" "|" ZV_LAYER_TABLE "${ZV_LAYER_TABLE}")
add_custom_target(check_layers ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/src "-DTABLE=${ZV_LAYER_TABLE}"
          -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that no layer includes a higher one"
  VERBATIM)
