package net.fabricmc.api;

// Compile-time stand-in for the loader's client entry point; the loader supplies the real one.
public interface ClientModInitializer {
  void onInitializeClient();
}
