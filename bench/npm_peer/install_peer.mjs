// The npm peer of the cold-install benchmark: installs one version with @xmcl/installer from the
// offline mirror, with 32 connections. Used only by bench/launch_install_bench.py.
//   node install_peer.mjs <minecraft folder> <version id> <connect-to>
// <connect-to> is the mirror's ZENVARLAUNCHER_TEST_CONNECT_TO ("host:443:127.0.0.1:port", comma-
// separated); NODE_EXTRA_CA_CERTS names the mirror's CA.
import { readFileSync } from 'node:fs'
import { Agent, buildConnector, interceptors, request, setGlobalDispatcher } from 'undici'
import { install } from '@xmcl/installer'

const [folder, id, connectTo] = process.argv.slice(2)
const routes = new Map(connectTo.split(',').map((entry) => {
  const [host, port, address, mirrorPort] = entry.split(':')
  return [`${host}:${port}`, { address, port: Number(mirrorPort) }]
}))
const connector = buildConnector({ ca: readFileSync(process.env.NODE_EXTRA_CA_CERTS) })
// With redirects followed, as the installer's downloads expect of their dispatcher.
const agent = new Agent({
  connections: 32,
  connect: (options, callback) => {
    const route = routes.get(`${options.hostname}:${options.port || 443}`)
    if (!route) return callback(new Error(`no mirror for ${options.hostname}`), null)
    return connector({ ...options, hostname: route.address, port: route.port, servername: options.hostname }, callback)
  },
}).compose(interceptors.redirect({ maxRedirections: 5 }))
setGlobalDispatcher(agent)

const answer = await request('https://piston-meta.mojang.com/mc/game/version_manifest_v2.json', { dispatcher: agent })
const manifest = await answer.body.json()
const meta = manifest.versions.find((version) => version.id === id)
if (!meta) throw new Error(`${id} is not in the mirror's version list`)
await install(meta, folder, { dispatcher: agent })
