// The music service's mark as we draw it: a disc with three sound waves.
export function SpotifyMark() {
  return (
    <svg class="spotify-mark" viewBox="0 0 24 24" width="24" height="24" aria-hidden="true">
      <circle cx="12" cy="12" r="10.5" fill="#1ed760" />
      <path d="M6.5 9.2c3.8-1.1 7.8-.8 11 .9M7.2 12.4c3.1-.8 6.3-.5 8.9.8M7.9 15.4c2.4-.5 4.8-.3 6.8.7" fill="none" stroke="#0b1a10" stroke-width="1.6" stroke-linecap="round" />
    </svg>
  );
}
