# The layers, as build targets. Every folder of engine/ and src/ is one static library that sees only its
# own headers and those of the modules it names below: an include that reaches up (or sideways into a
# module it does not name) fails to compile. The order of the calls below is the dependency order.
#
# How a module sees only what it names: there is no include root over the whole repository. Each module
# gets a folder in the build tree holding one link to its own source folder (engine/scene -> the sources
# of engine/scene, or vehicles -> src/vehicles); its include path is that folder, and the folders of the
# modules it links to, passed on to whatever links to it.

set(DERBY_MODULE_INCLUDES ${CMAKE_BINARY_DIR}/module_includes)
set(DERBY_ENGINE_MODULES "")
set(DERBY_GAME_MODULES "")

# derby_module(<target> <source folder> <include prefix> [DEPS modules...] [PUBLIC libs...] [PRIVATE libs...])
function(derby_module target folder prefix)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC;PRIVATE" ${ARGN})
  # Subfolders belong to their module (src/core/types, src/prefabs/cars); engine/platform/web is the
  # browser's and is built by web/.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/engine/platform/web/")
  set(root ${DERBY_MODULE_INCLUDES}/${target})
  get_filename_component(link_parent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${prefix} SYMBOLIC)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${target} INTERFACE)  # headers only
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC})
  endif()
endfunction()

function(derby_engine_module name)
  derby_module(derby_engine_${name} engine/${name} engine/${name} ${ARGN})
  set(DERBY_ENGINE_MODULES ${DERBY_ENGINE_MODULES} derby_engine_${name} PARENT_SCOPE)
endfunction()

function(derby_game_module name)
  derby_module(derby_game_${name} src/${name} ${name} ${ARGN})
  set(DERBY_GAME_MODULES ${DERBY_GAME_MODULES} derby_game_${name} PARENT_SCOPE)
endfunction()

# --- the engine, lowest first ---
derby_engine_module(base PUBLIC glm::glm)
target_compile_definitions(derby_engine_base PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
                                                    DERBY_DEFAULT_CONTENT_DIR="${DERBY_CONTENT_DIR}")
derby_engine_module(input DEPS derby_engine_base)
derby_engine_module(storage DEPS derby_engine_base PUBLIC nlohmann_json::nlohmann_json)
derby_engine_module(scene DEPS derby_engine_input derby_engine_storage PUBLIC Threads::Threads)
derby_engine_module(physics DEPS derby_engine_scene PRIVATE PkgConfig::BULLET)
derby_engine_module(render DEPS derby_engine_scene)
derby_engine_module(audio DEPS derby_engine_scene)
derby_engine_module(haptics DEPS derby_engine_scene)
derby_engine_module(ui DEPS derby_engine_render PRIVATE PkgConfig::FONTCONFIG)
derby_engine_module(tween DEPS derby_engine_ui)
derby_engine_module(anim DEPS derby_engine_tween)
derby_engine_module(cameras DEPS derby_engine_physics)
derby_engine_module(sdk DEPS derby_engine_scene)

# The headless engine as a whole, for whatever sits on all of it.
add_library(derby_engine INTERFACE)
target_link_libraries(derby_engine INTERFACE ${DERBY_ENGINE_MODULES})

# The desktop backends (SDL2, OpenGL, OpenAL): above the whole engine, below the executable.
derby_module(derby_platform engine/platform engine/platform DEPS derby_engine
             PRIVATE SDL2::SDL2 PkgConfig::EPOXY PkgConfig::STB OpenAL::OpenAL)

# --- the game, lowest first: core → input, ui, analytics, scenery → fx → vehicles → pilots → bonuses →
# game → replay → screens → prefabs. Every game module sees the whole engine (never the platform). ---
derby_game_module(core DEPS derby_engine)
derby_game_module(input DEPS derby_game_core)
derby_game_module(ui DEPS derby_game_core)
derby_game_module(analytics DEPS derby_game_core)
derby_game_module(scenery DEPS derby_game_core)
derby_game_module(fx DEPS derby_game_input derby_game_ui derby_game_analytics derby_game_scenery)
derby_game_module(vehicles DEPS derby_game_fx)
derby_game_module(pilots DEPS derby_game_vehicles)
derby_game_module(bonuses DEPS derby_game_pilots)
derby_game_module(game DEPS derby_game_bonuses)
derby_game_module(replay DEPS derby_game_game)
derby_game_module(screens DEPS derby_game_replay)
derby_game_module(prefabs DEPS derby_game_screens)

# The whole game, for the executable, the tests and the benchmarks.
add_library(derby_game INTERFACE)
target_link_libraries(derby_game INTERFACE ${DERBY_GAME_MODULES})
