# Builds the files that the offline mirror serves for the mod loaders, from our own Java sources:
# the stand-in game's client jar, the Fabric and Quilt loader jars, the Forge and NeoForge
# installers (install profile, version document, a carried maven/ library, a data file, and real
# processor programs whose outputs' SHA-1s the install profile publishes), their libraries, and
# an OptiFine installer with its Patcher. Run with cmake -P; every input is a -D setting:
#   JAVAC JAR JAVA SOURCE_DIR GAME_SOURCE OUT_DIR MINECRAFT FABRIC QUILT FORGE NEOFORGE
#   OPTIFINE_TYPE OPTIFINE_PATCH LAUNCHWRAPPER
# Entries carry one fixed date, so the same sources give the same jars.

cmake_minimum_required(VERSION 3.25)

set(date 2024-01-01T00:00:00Z)
set(work ${OUT_DIR}/work)
set(site ${OUT_DIR}/site)
set(classes ${work}/classes)
file(REMOVE_RECURSE ${work} ${site})
file(MAKE_DIRECTORY ${work}/src ${classes})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${result}): ${output}${errors}")
  endif()
endfunction()

# make_jar(<output> [MAIN <class>] ROOTS <folder> <relative>... ): every <relative> taken from
# the <folder> named before it.
function(make_jar output)
  cmake_parse_arguments(JAR_ARG "" "MAIN" "ROOTS" ${ARGN})
  get_filename_component(folder ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  set(arguments --create --date=${date} --file ${output})
  if(JAR_ARG_MAIN)
    list(APPEND arguments --main-class ${JAR_ARG_MAIN})
  endif()
  set(root "")
  foreach(item IN LISTS JAR_ARG_ROOTS)
    if(IS_DIRECTORY ${item} AND IS_ABSOLUTE ${item})
      set(root ${item})
    else()
      list(APPEND arguments -C ${root} ${item})
    endif()
  endforeach()
  run(${JAR} ${arguments})
endfunction()

# The entry classes of the stand-in loaders.
set(entries
  "net.fabricmc.loader.impl.launch.knot|KnotClient"
  "org.quiltmc.loader.impl.launch.knot|KnotClient"
  "net.minecraftforge.bootstrap|ForgeBootstrap"
  "net.neoforged.fml.startup|Client"
  "net.minecraft.launchwrapper|Launch")
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 ENTRY_PACKAGE)
  list(GET parts 1 ENTRY_CLASS)
  string(REPLACE "." "/" package_path ${ENTRY_PACKAGE})
  configure_file(${SOURCE_DIR}/java/LoaderEntry.java.in ${work}/src/${package_path}/${ENTRY_CLASS}.java @ONLY)
endforeach()
file(GLOB_RECURSE sources ${SOURCE_DIR}/java/*.java ${work}/src/*.java)
run(${JAVAC} -encoding UTF-8 -d ${classes} ${sources} ${GAME_SOURCE})

# The stand-in game, the client jar of the mirror's version.
make_jar(${site}/client/fake-game.jar ROOTS ${classes} net/minecraft/client/main/Main.class)
set(client_jar ${site}/client/fake-game.jar)

# Fabric and Quilt.
set(fabric_maven ${site}/hosts/maven.fabricmc.net)
make_jar(${fabric_maven}/net/fabricmc/fabric-loader/${FABRIC}/fabric-loader-${FABRIC}.jar
         ROOTS ${classes} net/fabricmc/loader/impl/launch/knot/KnotClient.class)
file(WRITE ${work}/intermediary/mappings/mappings.tiny "tiny\t2\t0\tofficial\tintermediary\n")
make_jar(${fabric_maven}/net/fabricmc/intermediary/${MINECRAFT}/intermediary-${MINECRAFT}.jar
         ROOTS ${work}/intermediary mappings/mappings.tiny)
make_jar(${site}/hosts/maven.quiltmc.org/repository/release/org/quiltmc/quilt-loader/${QUILT}/quilt-loader-${QUILT}.jar
         ROOTS ${classes} org/quiltmc/loader/impl/launch/knot/KnotClient.class)

# The processor programs, the same for both Forge-family loaders.
set(processors ${work}/processors)
make_jar(${processors}/copy-data-1.0.jar MAIN org.zenvar.fake.processors.CopyData
         ROOTS ${classes} org/zenvar/fake/processors/CopyData.class)
make_jar(${processors}/patch-client-1.0.jar MAIN org.zenvar.fake.processors.PatchClient
         ROOTS ${classes} org/zenvar/fake/processors/PatchClient.class)
make_jar(${processors}/processor-support-1.0.jar ROOTS ${classes} org/zenvar/fake/support/StoredJar.class)
file(SHA1 ${processors}/copy-data-1.0.jar COPY_DATA_SHA1)
file(SHA1 ${processors}/processor-support-1.0.jar PROCESSOR_SUPPORT_SHA1)
string(TOUPPER ${PROCESSOR_SUPPORT_SHA1} PROCESSOR_SUPPORT_SHA1_UPPER)

# forge_family(<word> <name> <host> <repository path> <group> <artifact> <coordinate version>
#              <loader version> <installer path> <main class>)
function(forge_family LOADER_WORD LOADER_NAME host repository GROUP ARTIFACT COORD_VERSION LOADER_VERSION
         installer_path MAIN_CLASS)
  set(MINECRAFT ${MINECRAFT})
  set(REPOSITORY "https://${host}/${repository}")
  set(served ${site}/hosts/${host}/${repository})
  set(own ${work}/${LOADER_WORD})
  string(REPLACE "." "/" group_path ${GROUP})
  set(coordinate_folder ${group_path}/${ARTIFACT}/${COORD_VERSION})
  set(UNIVERSAL_PATH ${coordinate_folder}/${ARTIFACT}-${COORD_VERSION}-universal.jar)
  set(PATCHED_PATH ${coordinate_folder}/${ARTIFACT}-${COORD_VERSION}-client.jar)
  set(VERSION_ID "${MINECRAFT}-${LOADER_WORD}-${LOADER_VERSION}")

  foreach(jar copy-data patch-client processor-support)
    configure_file(${processors}/${jar}-1.0.jar ${served}/org/zenvar/fake/${jar}/1.0/${jar}-1.0.jar COPYONLY)
  endforeach()
  file(WRITE ${own}/runtime/zenvar/${LOADER_WORD}-runtime.txt "${LOADER_NAME} runtime\n")
  set(runtime ${served}/org/zenvar/fake/${LOADER_WORD}-runtime/1.0/${LOADER_WORD}-runtime-1.0.jar)
  make_jar(${runtime} ROOTS ${own}/runtime zenvar/${LOADER_WORD}-runtime.txt)
  file(SHA1 ${runtime} RUNTIME_SHA1)

  string(REPLACE "." "/" entry_path ${MAIN_CLASS})
  make_jar(${own}/installer/maven/${UNIVERSAL_PATH} ROOTS ${classes} ${entry_path}.class)
  file(SHA1 ${own}/installer/maven/${UNIVERSAL_PATH} UNIVERSAL_SHA1)
  file(WRITE ${own}/installer/data/client-mappings.txt "${LOADER_NAME} ${LOADER_VERSION} client mappings\n")
  file(SHA1 ${own}/installer/data/client-mappings.txt MAPPINGS_SHA1)

  # The patched client jar, made by the very processor the launcher will run.
  run(${JAVA} -cp ${processors}/patch-client-1.0.jar:${processors}/processor-support-1.0.jar
      org.zenvar.fake.processors.PatchClient --client ${client_jar} --output ${own}/patched.jar
      --marker "${LOADER_NAME} ${LOADER_VERSION}")
  file(SHA1 ${own}/patched.jar PATCHED_SHA1)

  configure_file(${SOURCE_DIR}/install_profile.json.in ${own}/installer/install_profile.json @ONLY)
  configure_file(${SOURCE_DIR}/version.json.in ${own}/installer/version.json @ONLY)
  make_jar(${site}/hosts/${host}/${installer_path}
           ROOTS ${own}/installer install_profile.json version.json maven data)
endfunction()

forge_family(forge Forge maven.minecraftforge.net "" net.minecraftforge forge ${MINECRAFT}-${FORGE} ${FORGE}
             net/minecraftforge/forge/${MINECRAFT}-${FORGE}/forge-${MINECRAFT}-${FORGE}-installer.jar
             net.minecraftforge.bootstrap.ForgeBootstrap)
forge_family(neoforge NeoForge maven.neoforged.net "releases/" net.neoforged neoforge ${NEOFORGE} ${NEOFORGE}
             releases/net/neoforged/neoforge/${NEOFORGE}/neoforge-${NEOFORGE}-installer.jar
             net.neoforged.fml.startup.Client)

# OptiFine: the Patcher with what it needs, the launchwrapper version and its jar.
set(optifine ${work}/optifine)
make_jar(${optifine}/launchwrapper-of-${LAUNCHWRAPPER}.jar
         ROOTS ${classes} net/minecraft/launchwrapper/Launch.class)
file(WRITE ${optifine}/launchwrapper-of.txt "${LAUNCHWRAPPER}\n")
make_jar(${site}/optifine/OptiFine_${MINECRAFT}_${OPTIFINE_TYPE}_${OPTIFINE_PATCH}.jar
         ROOTS ${classes} optifine/Patcher.class org/zenvar/fake/support/StoredJar.class
               ${optifine} launchwrapper-of.txt launchwrapper-of-${LAUNCHWRAPPER}.jar)

file(WRITE ${OUT_DIR}/site.stamp "${date}\n")
