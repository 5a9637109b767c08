package org.zenvar.fake.processors;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

// A stand-in installer processor: copies a data file of the installer to its place in the
// libraries folder. "--wait-forever" makes it run until it is killed.
//   CopyData --input <file> --output <file> [--wait-forever]
public final class CopyData {
  public static void main(String[] args) throws Exception {
    String input = null;
    String output = null;
    boolean waitForever = false;
    for (int i = 0; i < args.length; i++) {
      switch (args[i]) {
        case "--input" -> input = args[++i];
        case "--output" -> output = args[++i];
        case "--wait-forever" -> waitForever = true;
        default -> throw new IllegalArgumentException("unknown argument " + args[i]);
      }
    }
    if (waitForever) {
      while (true) Thread.sleep(60_000);
    }
    if (input == null || output == null || !Files.isRegularFile(Path.of(input))) {
      for (int line = 1; line <= 8; line++) System.err.println("copy step " + line + " of 8");
      System.err.println("Error: no input file: " + input);
      System.exit(3);
    }
    Path target = Path.of(output);
    Files.createDirectories(target.toAbsolutePath().getParent());
    Files.copy(Path.of(input), target, StandardCopyOption.REPLACE_EXISTING);
    System.out.println("copied " + input);
  }
}
