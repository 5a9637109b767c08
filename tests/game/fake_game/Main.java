package net.minecraft.client.main;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Arrays;
import java.util.stream.Collectors;
import java.util.stream.Stream;

// A stand-in for the game: it records how it was started and which mods it found, reports what
// a real client reports, and exits with the code that the test left in its working folder. With
// ZENVAR_FAKE_GAME_HOLD naming a file, it first writes its process id there and keeps playing for
// two minutes: every tenth of a second it writes a line to its output, as a game logs, and then
// the number of that tick to the file named with ".ticks" added, so that a test can act on a
// launcher while its game runs and see the game go on afterwards.
public final class Main {
  public static void main(String[] args) throws Exception {
    Path workingFolder = Path.of("").toAbsolutePath();
    String natives = System.getProperty("java.library.path", "");
    String classPath = System.getProperty("java.class.path", "");
    String report = String.join("\n", args) + "\n--classpath\n" + classPath + "\n--natives\n" + natives + "\n";
    Files.writeString(workingFolder.resolve("arguments.txt"), report, StandardCharsets.UTF_8);
    // The mods folder as the game found it at its start, one name a line, sorted.
    Path mods = workingFolder.resolve("mods");
    if (Files.isDirectory(mods)) {
      try (Stream<Path> names = Files.list(mods)) {
        String found = names.map(path -> path.getFileName().toString()).sorted().collect(Collectors.joining("\n"));
        Files.writeString(workingFolder.resolve("mods.txt"), found, StandardCharsets.UTF_8);
      }
    }
    boolean nativesPresent = new File(natives, "libnative0.so").isFile();
    System.out.println("[Render thread/INFO]: Setting user: " + valueAfter(args, "--username"));
    System.out.println("natives present: " + nativesPresent);
    System.out.println("ZCLIENT_READY");
    System.out.println("[Render thread/INFO]: Connecting to play.example.org, 25565");
    System.out.println("token " + valueAfter(args, "--accessToken"));
    System.err.println("a line on the error stream");
    String hold = System.getenv("ZENVAR_FAKE_GAME_HOLD");
    if (hold != null && !hold.isEmpty()) {
      Path written = Path.of(hold + ".part");
      Files.writeString(written, Long.toString(ProcessHandle.current().pid()));
      Files.move(written, Path.of(hold), StandardCopyOption.ATOMIC_MOVE);
      Path ticks = Path.of(hold + ".ticks");
      Path ticksWritten = Path.of(hold + ".ticks.part");
      for (int tick = 0; tick < 1200; tick++) {
        System.out.println("[Render thread/INFO]: tick " + tick);
        Files.writeString(ticksWritten, Integer.toString(tick));
        Files.move(ticksWritten, ticks, StandardCopyOption.ATOMIC_MOVE);
        Thread.sleep(100);
      }
    }
    Path exitCode = workingFolder.resolve("exit-code.txt");
    int code = Files.exists(exitCode) ? Integer.parseInt(Files.readString(exitCode).trim()) : 0;
    System.exit(code);
  }

  private static String valueAfter(String[] args, String name) {
    int index = Arrays.asList(args).indexOf(name);
    return index >= 0 && index + 1 < args.length ? args[index + 1] : "";
  }
}
