package optifine;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.Map;
import org.zenvar.fake.support.StoredJar;

// The stand-in OptiFine installer's Patcher: writes the OptiFine library from the vanilla client
// jar, refusing a jar that holds no game.
//   optifine.Patcher <vanilla jar> <installer jar> <OptiFine library jar>
public final class Patcher {
  public static void main(String[] args) throws Exception {
    Map<String, byte[]> entries = StoredJar.read(Path.of(args[0]));
    System.err.println("Patching " + args[0]);
    if (!entries.containsKey("net/minecraft/client/main/Main.class")) {
      System.err.println("Error: bad jar");
      System.exit(1);
    }
    entries.put("zenvar/patched.txt", "OptiFine".getBytes(StandardCharsets.UTF_8));
    StoredJar.write(Path.of(args[2]), entries);
  }
}
