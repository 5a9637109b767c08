# cmake -P BuildClientModJar.cmake -DSOURCE_DIR=<src/zclient/client_mod> -DWORK_DIR=<folder> -DOUTPUT=<jar>
# Builds the client mod's jar reproducibly: the same sources give the same bytes at every build
# (fixed entry times, fixed entry order, no manifest naming the JDK).
foreach(tool javac jar)
  find_program(${tool}_PROGRAM ${tool} REQUIRED)
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/stub" "${WORK_DIR}/classes")
set(ENV{SOURCE_DATE_EPOCH} 946684800)
execute_process(
  COMMAND "${javac_PROGRAM}" --release 17 -encoding UTF-8 -d "${WORK_DIR}/stub"
          "${SOURCE_DIR}/stub/net/fabricmc/api/ClientModInitializer.java"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${javac_PROGRAM}" --release 17 -encoding UTF-8 -classpath "${WORK_DIR}/stub" -d "${WORK_DIR}/classes"
          "${SOURCE_DIR}/java/dev/zenvar/zclient/ZClientMod.java"
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY "${SOURCE_DIR}/fabric.mod.json" DESTINATION "${WORK_DIR}/classes")
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${jar_PROGRAM}" --create --no-manifest --date=2000-01-01T00:00:02Z --file "${OUTPUT}"
          -C "${WORK_DIR}/classes" fabric.mod.json
          -C "${WORK_DIR}/classes" dev/zenvar/zclient/ZClientMod.class
  COMMAND_ERROR_IS_FATAL ANY)
