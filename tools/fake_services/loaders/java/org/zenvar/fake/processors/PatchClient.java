package org.zenvar.fake.processors;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Map;
import org.zenvar.fake.support.StoredJar;

// A stand-in installer processor: writes the patched client jar, the client jar's entries
// followed by zenvar/patched.txt holding the marker.
//   PatchClient --client <jar> --output <jar> --marker <text>
// With ZENVAR_FAKE_PROCESSOR_HOLD naming a file, it first writes its process id there and waits
// two minutes, so that a test can act on a launcher while one of its processors runs.
public final class PatchClient {
  public static void main(String[] args) throws Exception {
    String client = null;
    String output = null;
    String marker = "";
    for (int i = 0; i < args.length; i++) {
      switch (args[i]) {
        case "--client" -> client = args[++i];
        case "--output" -> output = args[++i];
        case "--marker" -> marker = args[++i];
        default -> throw new IllegalArgumentException("unknown argument " + args[i]);
      }
    }
    String hold = System.getenv("ZENVAR_FAKE_PROCESSOR_HOLD");
    if (hold != null && !hold.isEmpty()) {
      Path written = Path.of(hold + ".part");
      Files.writeString(written, Long.toString(ProcessHandle.current().pid()));
      Files.move(written, Path.of(hold), StandardCopyOption.ATOMIC_MOVE);
      Thread.sleep(120_000);
    }
    Map<String, byte[]> entries = StoredJar.read(Path.of(client));
    entries.put("zenvar/patched.txt", marker.getBytes(StandardCharsets.UTF_8));
    StoredJar.write(Path.of(output), entries);
  }
}
